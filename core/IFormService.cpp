/*
 * Holds one process-wide form manager pointer and forwards requests to it. The pointer is not
 * owned, so clear it through Install before its target is destroyed.
 */
#include "core/IFormService.h"

#include "engine/core/Log.h"

namespace {
IFormService* installed = nullptr;
}  // namespace

namespace Forms {

void Install(IFormService* service) {
    installed = service;
}

IFormService* Installed() {
    return installed;
}

void Show(const std::string& name) {
    if (!installed) {
        engine::Log::Error("Forms: no form manager to open \"{}\"", name);
        return;
    }
    installed->ShowForm(name);
}

void Close(const std::string& name) {
    if (installed) installed->CloseForm(name);
}

}  // namespace Forms
