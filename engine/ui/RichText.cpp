/*
 * Splits a UTF-8 string into UTF-32 runs of one colour, size and tagged state. The parser scans
 * for tags while two stacks hold the open colours and sizes, with the caller's values at the
 * bottom. Text before a recognised tag is decoded under the current stack tops before the tag
 * changes them; an unrecognised tag stays in the text.
 */
#include "engine/ui/RichText.h"

#include <cstdlib>
#include <string_view>

namespace engine::ui {

namespace {

// Decodes UTF-8 onto the end of out; a broken sequence becomes U+FFFD.
void DecodeUtf8(const std::string& s, size_t from, size_t to, std::u32string& out) {
    size_t i = from;
    while (i < to) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes the lead byte announces; -1 for a byte that cannot start a
        // sequence.
        const int extra = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < to;
        // The mask keeps the lead byte's payload bits. For E4 B8 AD it leaves 4, and the two
        // continuation bytes then make 0x138 and 0x4E2D.
        char32_t cp = ok ? (extra == 0 ? c : (c & (0x3F >> extra))) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence only one byte is skipped, so decoding can pick up again at the
        // next valid lead byte.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColor(std::string_view v, Color& out) {
    // The length check keeps a lone quote from being taken as both the opening and the closing
    // one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        float ch[4] = {1, 1, 1, 1};
        // Each step reads the two digits after i: "#FF8000" gives 1, 128/255 and 0, and alpha
        // stays 1 without a fourth pair.
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = HexDigit(v[i + 1]), lo = i + 2 < v.size() ? HexDigit(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static const std::pair<const char*, Color> names[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},
    };
    for (const auto& [name, c] : names)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

}  // namespace

void ParseRichText(const std::string& utf8, bool rich, Color color, int size,
                   std::vector<TextRun>& out) {
    // Runs already in out keep their strings for this parse, and the tag stacks are kept
    // between parses, so a label laid out again allocates nothing once its sizes were seen.
    static thread_local std::vector<Color> colors;
    static thread_local std::vector<int> sizes;
    colors.assign(1, color);
    sizes.assign(1, size);
    // Entries of out below this count belong to this parse; the rest are leftovers whose strings
    // are reused, or trimmed at the end.
    size_t used = 0;
    size_t plainFrom = 0;
    // Emits the text from plainFrom up to a byte offset. It must run before a stack changes, and
    // the caller moves plainFrom past the tag afterwards.
    auto flush = [&](size_t to) {
        if (to <= plainFrom) return;
        const bool tagged = colors.size() > 1;
        // Text of the same style joins the previous run, so "a<b>b</b>" gives a single run "ab".
        if (used > 0 && out[used - 1].color == colors.back() &&
            out[used - 1].size == sizes.back() && out[used - 1].tagged == tagged) {
            DecodeUtf8(utf8, plainFrom, to, out[used - 1].text);
            return;
        }
        if (used == out.size()) out.emplace_back();
        TextRun& run = out[used++];
        run.text.clear();
        DecodeUtf8(utf8, plainFrom, to, run.text);
        run.color = colors.back();
        run.size = sizes.back();
        run.tagged = tagged;
    };
    for (size_t i = 0; rich && i < utf8.size(); ++i) {
        if (utf8[i] != '<') continue;
        const size_t close = utf8.find('>', i);
        if (close == std::string::npos) break;
        const std::string_view tag = std::string_view(utf8).substr(i + 1, close - i - 1);
        bool known = true;
        Color c;
        if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), c)) {
            flush(i);
            // The tag's alpha is scaled by the caller's: 0.5 under a caller's alpha of 0.5 is
            // stored as 0.25.
            colors.push_back({c.r, c.g, c.b, c.a * color.a});
        } else if (tag.rfind("size=", 0) == 0 && tag.size() > 5) {
            // strtol on a copy on the stack; a longer tag (rare) goes through a string.
            char buffer[64];
            std::string longer;
            const std::string_view digits = tag.substr(5);
            const char* from = buffer;
            // Strictly less, to leave room for the terminating zero.
            if (digits.size() < sizeof buffer) {
                digits.copy(buffer, digits.size());
                buffer[digits.size()] = 0;
            } else {
                longer.assign(digits);
                from = longer.c_str();
            }
            char* end = nullptr;
            const long v = std::strtol(from, &end, 10);
            // The number must fill the whole value, so "12px" is refused; the range check below
            // also refuses what strtol clamps on overflow.
            known = end && *end == 0;
            known = known && v > 0 && v < 1000;
            if (known) {
                flush(i);
                sizes.push_back(static_cast<int>(v));
            }
        } else if (tag == "/color" && colors.size() > 1) {
            flush(i);
            colors.pop_back();
        } else if (tag == "/size" && sizes.size() > 1) {
            flush(i);
            sizes.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
            flush(i);
        } else {
            known = false;
        }
        // plainFrom stays put, so the tag is shown as text. The scan resumes right after its '<',
        // which lets "<<b>" still find the inner tag.
        if (!known) continue;
        plainFrom = close + 1;
        // The loop's own increment then steps past the '>'.
        i = close;
    }
    flush(utf8.size());
    out.resize(used);
}

}  // namespace engine::ui
