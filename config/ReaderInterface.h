#pragma once
#include <string>

namespace Common {

// A reader of one configuration file that yields its parsed result T.
template <class T>
class ReaderInterface {
public:
    virtual ~ReaderInterface() = default;
    // The parsed result.
    virtual const T& GetT() = 0;
    // Reads and parses the file `name`; throws when it is missing or malformed.
    virtual void Init(const std::string& name) = 0;
};

}  // namespace Common
