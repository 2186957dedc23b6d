// Runs inside the generated script before the game: where the files are, and the data folder
// kept in the browser's storage (IndexedDB through IDBFS).
Module.lfStatus = Module.lfStatus || {};
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  ENV.LANTERNFALL_ASSETS = '/assets';
  ENV.LANTERNFALL_DATA_DIR = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  // The consent and settings of earlier visits are read before the game starts.
  addRunDependency('lanternfall-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('lanternfall: cannot read the saved data:', error);
    removeRunDependency('lanternfall-data');
  });
});

// Copies the data folder to the storage; saves that come while a copy runs make one more.
(function () {
  var running = false;
  var again = false;
  Module.lfPersist = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    setTimeout(function () {
      FS.syncfs(false, function (error) {
        if (error) console.warn('lanternfall: cannot keep the saved data:', error);
        running = false;
        Module.lfStatus.persisted = (Module.lfStatus.persisted || 0) + 1;
        if (again) {
          again = false;
          Module.lfPersist();
        }
      });
    }, 0);
  };
  // Log lines are appended without a save: keep them when the page goes away.
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden' && Module.calledRun) Module.lfPersist();
    });
  }
})();
