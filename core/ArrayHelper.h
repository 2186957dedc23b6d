#pragma once
#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Common {

// Searches, selections, sorts and ping-pong stepping over arrays and lists, driven by
// caller-supplied functions. Arrays are fixed-length spans, lists are vectors.
class ArrayHelper {
public:
    // The first element for which condition holds, else the default value of T.
    template <class T, class F>
    static T Find(const std::vector<T>& array, F condition) {
        for (const T& e : array)
            if (condition(e)) return e;
        return T{};
    }

    template <class T, class F>
    static std::vector<T> FindAll(const std::vector<T>& array, F condition) {
        std::vector<T> out;
        for (const T& e : array)
            if (condition(e)) out.push_back(e);
        return out;
    }

    // The element of largest key; the earliest wins ties. Empty arrays throw.
    template <class T, class F>
    static T GetMax(const std::vector<T>& array, F condition) {
        T best = array.at(0);
        for (const T& e : array)
            if (condition(best) < condition(e)) best = e;
        return best;
    }

    template <class T, class F>
    static T GetMin(const std::vector<T>& array, F condition) {
        T best = array.at(0);
        for (const T& e : array)
            if (condition(e) < condition(best)) best = e;
        return best;
    }

    // Stable bubble sort by ascending key, in place.
    template <class T, class F>
    static void OrderBy(std::vector<T>& array, F condition) {
        const size_t n = array.size();
        if (n < 2) return;
        for (size_t p = 0; p + 1 < n; ++p)
            for (size_t j = 0; j + 1 < n - p; ++j)
                if (condition(array[j + 1]) < condition(array[j])) std::swap(array[j], array[j + 1]);
    }

    // Stable bubble sort by descending key, in place.
    template <class T, class F>
    static void OrderDescding(std::vector<T>& array, F condition) {
        const size_t n = array.size();
        if (n < 2) return;
        for (size_t p = 0; p + 1 < n; ++p)
            for (size_t j = 0; j + 1 < n - p; ++j)
                if (condition(array[j]) < condition(array[j + 1])) std::swap(array[j], array[j + 1]);
    }

    template <class T, class F>
    static auto Select(const std::vector<T>& array, F condition) {
        std::vector<std::decay_t<decltype(condition(array.front()))>> out;
        out.reserve(array.size());
        for (const T& e : array) out.push_back(condition(e));
        return out;
    }

    template <class T, class F>
    static std::vector<T> BSelect(const std::vector<T>& list, F condition) {
        return FindAll(list, condition);
    }

    template <class T, class F1, class F2>
    static auto MSelect(const std::vector<T>& array, F1 condition1, F2 condition2) {
        std::vector<std::decay_t<decltype(condition2(array.front()))>> out;
        for (const T& e : array)
            if (condition1(e)) out.push_back(condition2(e));
        return out;
    }

    // A new array with the same elements (values copied, pointed-at objects shared).
    template <class T>
    static std::vector<T> Deepcopy(const std::vector<T>& target) {
        return std::vector<T>(target.begin(), target.end());
    }

    // The live component T of the object, or a new one.
    template <class T>
    static T* AddSingleComponent(engine::SceneObject& s) {
        if (T* existing = s.GetComponent<T>()) return existing;
        return s.AddComponent<T>();
    }

    // Next element of a back-and-forth walk that reverses the array itself at either end.
    template <class T>
    static T& GetNextWithReverse(std::span<T> array, int& index) {
        if (array.empty()) throw std::logic_error("Array is empty or null.");
        return StepWithReverse(array, index);
    }
    template <class T>
    static T& GetNextWithReverse(std::vector<T>& list, int& index) {
        if (list.empty()) throw std::logic_error("List is empty or null.");
        return StepWithReverse(std::span<T>(list), index);
    }

    // Advances a ping-pong index and logs the element reached.
    template <class T>
    static void GetNextValue(std::span<T> array, int& index, int& direction) {
        if (array.empty()) return engine::Log::Error("Array is empty or null.");
        PingPong(static_cast<int>(array.size()), index, direction);
        engine::Log::Info("Next value: {}", TextOf(array[static_cast<size_t>(index)]));
    }
    template <class T>
    static void GetNextValue(std::vector<T>& list, int& index, int& direction, bool debug) {
        if (list.empty()) return engine::Log::Error("List is empty or null.");
        PingPong(static_cast<int>(list.size()), index, direction);
        if (debug) engine::Log::Info("{}", index);
    }

    // The text of s between the first s1 and the next s2 after it; empty when either is absent.
    static std::string Search_string(const std::string& s, const std::string& s1, const std::string& s2) {
        const size_t at = s.find(s1);
        if (at == std::string::npos) return {};
        const size_t start = at + s1.size();
        const size_t end = s.find(s2, start);
        if (end == std::string::npos) return {};
        return s.substr(start, end - start);
    }

private:
    template <class T>
    static T& StepWithReverse(std::span<T> a, int& index) {
        index = index + 1;
        if (index >= static_cast<int>(a.size())) {
            std::reverse(a.begin(), a.end());
            index = 0;
        } else if (index < 0) {
            std::reverse(a.begin(), a.end());
            index = static_cast<int>(a.size()) - 1;
        }
        return a[static_cast<size_t>(index)];
    }

    // One element has nowhere to go: the walk stays on it.
    static void PingPong(int length, int& index, int& direction) {
        if (length == 1) {
            index = 0;
            return;
        }
        index = index + direction;
        if (index >= length) {
            direction = -1;
            index = length - 2;
        } else if (index < 0) {
            direction = 1;
            index = 1;
        }
    }

    template <class T>
    static std::string TextOf(const T& v) {
        if constexpr (std::is_pointer_v<T>) {
            if (!v) return {};
        }
        if constexpr (fmt::is_formattable<T>::value) return fmt::format("{}", v);
        else return {};
    }
};

}  // namespace Common
