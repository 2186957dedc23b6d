#pragma once
#include <atomic>
#include <memory>
#include <mutex>

namespace Common {

// A plain object made on first use; the instance lives for the process.
template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* Instance() {
        if (T* existing = _instance.load(std::memory_order_acquire)) return existing;
        std::lock_guard<std::mutex> lock(mutex);
        if (T* existing = _instance.load(std::memory_order_relaxed)) return existing;
        auto created = std::make_unique<T>();
        T* raw = created.get();
        Holder() = std::move(created);
        _instance.store(raw, std::memory_order_release);
        raw->Init();
        return raw;
    }

    // One-time set-up, right after creation.
    virtual void Init() {}

protected:
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::mutex mutex;

private:
    static std::unique_ptr<T>& Holder() {
        static std::unique_ptr<T> holder;
        return holder;
    }
};

}  // namespace Common
