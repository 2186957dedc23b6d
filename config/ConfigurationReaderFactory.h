#pragma once
#include <map>
#include <memory>
#include <string>

#include "config/ReaderInterface.h"

namespace Common {

// One reader of type Q per file name, made and read on first request and kept for the
// process; a reader whose Init fails is not kept, so the next request tries again.
template <class T, class Q>
class ConfigurationReaderFactory {
public:
    // The parsed result of the file; every call returns the one cached reader's result.
    static const T& GetMap(const std::string& fileName) {
        auto& inner = BuildMap(fileName);
        auto it = inner.find(fileName);
        if (it == inner.end()) {
            auto reader = std::make_unique<Q>();
            reader->Init(fileName);
            it = inner.emplace(fileName, std::move(reader)).first;
        }
        return it->second->GetT();
    }

    // The reader map of a file name, made empty when absent.
    static std::map<std::string, std::unique_ptr<ReaderInterface<T>>>& BuildMap(const std::string& name) {
        return pairs[name];
    }

    static inline std::map<std::string, std::map<std::string, std::unique_ptr<ReaderInterface<T>>>> pairs;
};

}  // namespace Common
