// Plays the web build in headless Chromium as a phone would: serves build/web on 127.0.0.1,
// loads the page with touch emulation, accepts the consent, starts a run, drags the joystick and
// checks through the page's status object (window.lanternfall.status) that frames advance and
// the player moves; then reloads and checks the consent was kept in the browser's storage.
// Saves a screenshot beside the build. Usage: node browser-test.mjs BUILD_WEB_DIR
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';

const dir = path.resolve(process.argv[2] || 'build/web');
const screenshot = path.join(dir, 'test-screenshot.png');
const kinds = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const folder of (process.env.PATH || '').split(':')) {
      const file = path.join(folder, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/setup.sh --web installs it)');
}

// The build folder over http on 127.0.0.1 (the page cannot load its data from file://).
function serve() {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    try {
      if (!file.startsWith(dir) || !(await stat(file)).isFile()) throw new Error('not a file');
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': kinds[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end('not found');
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

async function status(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.lanternfall ? window.lanternfall.status : {})));
}

// Waits until `test(status)` holds; the last status, or null after `seconds`.
async function waitFor(page, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let last = {};
  while (Date.now() < end) {
    last = await status(page);
    if (test(last)) return last;
    await page.waitForTimeout(100);
  }
  return null;
}

// A button's centre in page pixels: the game reports bottom-left screen pixels.
async function pagePoint(page, s, x, y) {
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    return { left: c.left, top: c.top, width: c.width, height: c.height };
  });
  return {
    x: box.left + (x * box.width) / s.screenWidth,
    y: box.top + ((s.screenHeight - y) * box.height) / s.screenHeight,
  };
}

function findButton(s, form, words) {
  return (s.buttons || []).find((b) => b.form === form && words.some((w) => b.name.includes(w)));
}

async function tapButton(page, form, words) {
  const s = await waitFor(page, (t) => findButton(t, form, words), 30);
  if (!s) return false;
  const b = findButton(s, form, words);
  const p = await pagePoint(page, s, b.x, b.y);
  await page.touchscreen.tap(p.x, p.y);
  return true;
}

async function main() {
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/lanternfall.html`;
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const errors = [];
  try {
    // A phone held sideways.
    const context = await browser.newContext({
      viewport: { width: 915, height: 412 },
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
    });
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    // The game's log reaches the console: its errors fail the test, its warnings are shown.
    let shown = 0;
    page.on('console', (m) => {
      // Sound that cannot start or decode is a fault of the build (its mixer, its decoders).
      if (m.type() === 'error' || /error|abort|audio: /i.test(m.text())) errors.push(m.text());
      else if (m.type() === 'warning' && shown++ < 20) console.log(`page: ${m.text()}`);
    });

    const loadStart = Date.now();
    await page.goto(url);
    const first = await waitFor(page, (s) => s.frame >= 1, 60);
    check('the page runs frames', !!first, first ? `first frame ${Date.now() - loadStart} ms after loading began` : 'no frame in 60 s');
    if (!first) return;
    const message = await page.evaluate(() => document.getElementById('message').textContent);
    check('no failure message on the page', !message, message);

    const audioState = () => page.evaluate(() => {
      const sdl = window.Module && window.Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    });
    await waitFor(page, (t) => findButton(t, 'shencha', ['Accept', 'Agree', '同意']), 30);
    await page.screenshot({ path: path.join(dir, 'test-consent.png') });
    const audioBefore = await audioState();
    check('consent accepted by touch', await tapButton(page, 'shencha', ['Accept', 'Agree', '同意']));
    await page.waitForTimeout(300);
    const audioAfter = await audioState();
    check('the first touch starts the sound', audioAfter === 'running' && (await status(page)).mixer === 1,
      `audio context ${audioBefore} -> ${audioAfter}`);
    const persisted = await waitFor(page, (s) => s.persisted >= 1, 15);
    check('the consent reached the browser storage', !!persisted);
    check('run started by touch', await tapButton(page, 'GameStart', ['Start', '开始']));

    const before = await waitFor(page, (s) => typeof s.playerX === 'number', 30);
    if (!check('a player appears', !!before)) return;
    await page.waitForTimeout(500);
    const still = await status(page);

    // The joystick: a thumb down at the bottom left, dragged to the right and held.
    const cdp = await context.newCDPSession(page);
    const h = 412;
    const centre = { x: 915 * 0.15, y: h * 0.75 };
    const touch = (type, x, y) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    await touch('touchStart', centre.x, centre.y);
    for (let i = 1; i <= 10; ++i) {
      await touch('touchMove', centre.x + i * 6, centre.y);
      await page.waitForTimeout(30);
    }
    const holdEnd = Date.now() + 2500;
    while (Date.now() < holdEnd) {
      await touch('touchMove', centre.x + 60 + (Date.now() % 2), centre.y);
      await page.waitForTimeout(100);
    }
    const moved = await status(page);
    await touch('touchEnd');
    const distance = Math.hypot(moved.playerX - still.playerX, moved.playerY - still.playerY);
    check('frames advance', moved.frame > still.frame, `${still.frame} -> ${moved.frame}`);
    check('the joystick moves the player', distance > 0.5,
      `(${still.playerX.toFixed(2)}, ${still.playerY.toFixed(2)}) -> (${moved.playerX.toFixed(2)}, ${moved.playerY.toFixed(2)})`);
    await page.screenshot({ path: screenshot });
    console.log(`screenshot: ${screenshot}`);

    // A phone turned the other way round: the game lays out for the new size.
    await page.setViewportSize({ width: 780, height: 360 });
    const turned = await waitFor(page, (t) => t.screenWidth === 780 * 2 && t.screenHeight === 360 * 2, 10);
    const now = await status(page);
    check('the canvas follows the page size', !!turned, `screen ${now.screenWidth}x${now.screenHeight}`);

    // The consent is asked once per device: after a reload the start screen comes first.
    await page.reload();
    const again = await waitFor(page, (s) => (s.buttons || []).some((b) => b.form === 'GameStart' || b.form === 'shencha'), 60);
    check('the consent is remembered after a reload',
      !!again && !again.buttons.some((b) => b.form === 'shencha') && again.buttons.some((b) => b.form === 'GameStart'),
      again ? 'forms: ' + [...new Set(again.buttons.map((b) => b.form))].join(', ') : 'no form in 60 s');

    // Where the game cannot run, the page says why instead of staying blank.
    const lacking = [
      { what: 'WebAssembly', script: () => { delete window.WebAssembly; }, word: 'WebAssembly' },
      {
        what: 'WebGL',
        script: () => {
          const get = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
          };
        },
        word: 'WebGL',
      },
    ];
    for (const c of lacking) {
      const bare = await browser.newContext();
      await bare.addInitScript(c.script);
      const p = await bare.newPage();
      await p.goto(url);
      const text = await p.evaluate(() => {
        const box = document.getElementById('message');
        return getComputedStyle(box).display !== 'none' ? box.textContent : '';
      });
      check(`a browser without ${c.what} gets a message`, text.includes(c.word), text || 'no message');
      await bare.close();
    }
  } finally {
    check('no errors in the console', errors.length === 0, errors.slice(0, 5).join(' | '));
    await browser.close();
    server.close();
  }
}

const timer = setTimeout(() => {
  console.log('browser test: timed out after 240 s');
  process.exit(1);
}, 240000);
try {
  await main();
} catch (e) {
  check('the test ran to its end', false, e.stack || String(e));
}
clearTimeout(timer);
const failed = results.filter((r) => !r.ok).length;
console.log(`browser: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
