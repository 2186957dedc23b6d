/*
 * Turns a recorded input session into line-based text and back, and plays its events again frame
 * by frame. ToText writes a magic line, the settings, events, checks and summary, then an end
 * line. Load reads them strictly and gives up at the first bad line, so a caller gets a whole log
 * or none. Both directions share one table of event names, and Poll relies on the frame order that
 * Load enforces.
 */
#include "app/InputLog.h"

#include <fmt/format.h>

#include <locale>
#include <sstream>

#include "engine/core/Files.h"

namespace {

using Type = engine::InputEvent::Type;

struct TypeName {
    Type type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {Type::PointerDown, "down"},     {Type::PointerMove, "move"}, {Type::PointerUp, "up"},
    {Type::PointerCancel, "cancel"}, {Type::KeyDown, "keydown"},  {Type::KeyUp, "keyup"},
    {Type::ReleaseAll, "release"},   {Type::PadStick, "pad"},     {Type::Suspend, "suspend"}};

const char* NameOf(Type t) {
    for (const TypeName& n : kTypeNames)
        if (n.type == t) return n.name;
    // No table entry is called "?", so Load refuses an event written this way.
    return "?";
}

std::optional<Type> TypeOf(const std::string& name) {
    for (const TypeName& n : kTypeNames)
        if (name == n.name) return n.type;
    return std::nullopt;
}

// Reads the words of one line with "." as the decimal point whatever the global locale.
class Words {
public:
    // The classic locale matches fmt, which writes "." by default.
    explicit Words(const std::string& line) : in_(line) { in_.imbue(std::locale::classic()); }
    template <class T>
    bool Next(T& value) {
        // False when the word is missing or does not convert. Reading "12x" as an integer succeeds
        // with 12 and leaves "x" for the next read or AtEnd to catch.
        return static_cast<bool>(in_ >> value);
    }
    bool AtEnd() {
        in_ >> std::ws;
        return in_.eof();
    }

private:
    std::istringstream in_;
};

constexpr const char* kMagic = "lanternfall-replay 1";

}  // namespace

std::string InputLog::ToText() const {
    // Nine significant digits are enough for a 32-bit float to read back as the same value, which
    // keeps a replay exact.
    std::string out =
        fmt::format("{}\nversion {}\nseed {}\nframe-time {:.9g}\nseconds {:.9g}\nautoplay {}\n",
                    kMagic, version, seed, frameTime, seconds, autoplay ? 1 : 0);
    for (const Event& e : events) {
        const engine::InputEvent& ev = e.event;
        if (ev.type == Type::KeyDown || ev.type == Type::KeyUp)
            out +=
                fmt::format("event {} {} {}\n", e.frame, NameOf(ev.type), engine::EnumName(ev.key));
        else if (ev.type == Type::ReleaseAll || ev.type == Type::Suspend)
            out += fmt::format("event {} {}\n", e.frame, NameOf(ev.type));
        else
            out += fmt::format("event {} {} {} {:.9g} {:.9g}\n", e.frame, NameOf(ev.type),
                               ev.pointerId, ev.position.x, ev.position.y);
    }
    for (const Check& c : checks) out += fmt::format("check {} {}\n", c.frame, c.digest);
    // The format is one record per line, so line breaks in the summary become "|" and Load turns
    // them back.
    std::string oneLine = summary;
    for (char& ch : oneLine)
        if (ch == '\n') ch = '|';
    out += fmt::format("summary {}\nend\n", oneLine);
    return out;
}

std::optional<InputLog> InputLog::Load(const std::string& path, std::string* error) {
    std::string readError;
    std::optional<std::string> text = engine::Files::ReadAll(path, &readError);
    auto fail = [&](int line, const std::string& why) -> std::optional<InputLog> {
        if (error)
            *error = line > 0 ? fmt::format("{}:{}: {}", path, line, why)
                              : fmt::format("{}: {}", path, why);
        return std::nullopt;
    };
    if (!text) return fail(0, readError.empty() ? "cannot be read" : readError);

    InputLog log;
    std::istringstream lines(*text);
    std::string line;
    int number = 0;
    bool ended = false;
    int64_t lastFrame = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (ended) return fail(number, "text after the end line");
        if (number == 1) {
            if (line != kMagic)
                return fail(number, fmt::format("not a replay file (expected \"{}\")", kMagic));
            continue;
        }
        Words w(line);
        std::string key;
        // Blank lines are refused too, since they hold no first word.
        if (!w.Next(key)) return fail(number, "empty line");
        bool ok = true;
        if (key == "version") {
            ok = w.Next(log.version);
        } else if (key == "seed") {
            ok = w.Next(log.seed);
        } else if (key == "frame-time") {
            ok = w.Next(log.frameTime) && log.frameTime > 0 && log.frameTime <= 1;
        } else if (key == "seconds") {
            ok = w.Next(log.seconds) && log.seconds >= 0;
        } else if (key == "autoplay") {
            int flag = 0;
            ok = w.Next(flag) && (flag == 0 || flag == 1);
            log.autoplay = flag == 1;
        } else if (key == "event") {
            Event e;
            std::string typeName;
            // Frames may repeat but not go back: 5, 5, 7 passes, 5, 4 fails. lastFrame starts at
            // 0, so a negative frame fails as well.
            ok = w.Next(e.frame) && w.Next(typeName) && e.frame >= lastFrame;
            std::optional<Type> type = ok ? TypeOf(typeName) : std::nullopt;
            // Also reached when the frame was bad, because type is then left empty.
            if (!type) return fail(number, "garbled event");
            e.event.type = *type;
            if (*type == Type::KeyDown || *type == Type::KeyUp) {
                std::string keyName;
                ok = w.Next(keyName);
                std::optional<engine::Key> k =
                    ok ? engine::EnumParse<engine::Key>(keyName) : std::nullopt;
                ok = ok && k.has_value();
                if (ok) e.event.key = *k;
            } else if (*type != Type::ReleaseAll && *type != Type::Suspend) {
                // Pad stick events take this path too, sharing the pointer id and position fields.
                ok = w.Next(e.event.pointerId) && w.Next(e.event.position.x) &&
                     w.Next(e.event.position.y);
            }
            lastFrame = e.frame;
            if (ok) log.events.push_back(e);
        } else if (key == "check") {
            Check c;
            ok = w.Next(c.frame) && w.Next(c.digest);
            if (ok) log.checks.push_back(c);
        } else if (key == "summary") {
            // Takes the raw rest of the line to keep its spacing. The words stay unread in w, so
            // this branch must skip the AtEnd check below.
            const size_t at = line.find(' ');
            log.summary = at == std::string::npos ? "" : line.substr(at + 1);
            for (char& ch : log.summary)
                if (ch == '|') ch = '\n';
            continue;
        } else if (key == "end") {
            ended = true;
            continue;
        } else {
            return fail(number, fmt::format("unknown line \"{}\"", key));
        }
        // Shared by the branches that fall through: values must parse and nothing may follow them.
        if (!ok || !w.AtEnd()) return fail(number, fmt::format("garbled \"{}\" line", key));
    }
    // The end line tells a complete file from one cut off at a line break. For an empty file
    // number is still 0, so the message has no line number.
    if (!ended) return fail(number, "truncated: the end line is missing");
    if (log.version.empty()) return fail(0, "no version line");
    return log;
}

void ReplayBackend::Poll(std::vector<engine::InputEvent>& out) {
    ++frame_;
    // Appends every event now due, in recorded order. With frames 3, 3, 5 pending, the call that
    // brings frame_ to 3 delivers two and leaves the third. Each call counts as one frame, even
    // when nothing is due.
    while (next_ < log_.events.size() && log_.events[next_].frame <= frame_)
        out.push_back(log_.events[next_++].event);
}
