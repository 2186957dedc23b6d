#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

// Reads and writes registered records as JSON by field name.
class JsonUtility {
public:
    template <class T>
    static std::string ToJson(const T& record, bool pretty = false) {
        return WriteFields(FieldsOf<T>(), &record).dump(pretty ? 4 : -1);
    }
    // Overwrites the fields the text names; others keep their values, unknown names are
    // ignored. False, with the reason in *error, when the text is not a JSON object or a
    // value has the wrong type.
    template <class T>
    static bool FromJsonOverwrite(const std::string& text, T& record,
                                  std::string* error = nullptr) {
        Json j = ParseJson(text, error);
        if (j.is_discarded()) return false;
        if (!j.is_object()) {
            if (error) *error = "expected a JSON object";
            return false;
        }
        ReadContext ctx;
        ReadFields(FieldsOf<T>(), &record, j, ctx, false);
        if (!ctx.ok() && error) *error = ctx.ErrorText();
        return ctx.ok();
    }
};

}  // namespace engine
