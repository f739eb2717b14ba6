#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace kelvra
{
/** An immutable value that one writer thread replaces and one real-time reader thread reads without
    locking or allocating.

    The reader announces the snapshot it uses (a hazard pointer); the writer frees a replaced snapshot
    only once the reader no longer announces it, at a later publish or on destruction. */
template <typename T>
class PublishedSnapshot
{
public:
    PublishedSnapshot() = default;
    ~PublishedSnapshot()
    {
        delete current.exchange (nullptr);
        for (auto* old : retired)
            delete old;
    }

    /** Writer side: makes `next` the snapshot that later reads see. */
    void publish (std::unique_ptr<const T> next)
    {
        if (auto* old = current.exchange (next.release()))
            retired.push_back (old);

        reclaim();
    }

    /** Writer side: the snapshot last published. Only the writer's thread may read through this, as only it
        frees snapshots; a second thread taking a Reader would clear the one hazard under the reader's feet. */
    const T* latest() const noexcept { return current.load(); }

    /** Reader side: holds the current snapshot (null before the first publish) while it exists. */
    class Reader
    {
    public:
        explicit Reader (PublishedSnapshot& owner) noexcept : hazard (owner.hazard)
        {
            auto* seen = owner.current.load();
            for (;;)
            {
                hazard.store (seen);
                auto* again = owner.current.load();
                if (again == seen)
                    break;
                seen = again;
            }
            snapshot = seen;
        }

        ~Reader() { hazard.store (nullptr); }

        const T* get() const noexcept { return snapshot; }
        const T* operator->() const noexcept { return snapshot; }
        explicit operator bool() const noexcept { return snapshot != nullptr; }

        Reader (const Reader&) = delete;
        Reader& operator= (const Reader&) = delete;

    private:
        std::atomic<const T*>& hazard;
        const T* snapshot = nullptr;
    };

private:
    void reclaim()
    {
        const auto* inUse = hazard.load();
        for (auto it = retired.begin(); it != retired.end();)
        {
            if (*it != inUse)
            {
                delete *it;
                it = retired.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::atomic<const T*> current { nullptr };
    std::atomic<const T*> hazard { nullptr };
    std::vector<const T*> retired;
};
} // namespace kelvra
