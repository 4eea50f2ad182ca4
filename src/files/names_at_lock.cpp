#include "files/names_at_lock.hpp"

#include <cstdint>

namespace casegen {

namespace {

// FNV-1a of the name with ASCII letters folded to lower case. Never 0,
// which marks an empty slot.
std::uint64_t folded_hash(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return h == 0 ? 1 : h;
}

// The names as their hashes alone, open-addressed: two names of one hash
// only make a name looked at that need not be, never the other way.
class NameHashes {
public:
    void clear() {
        slots_.clear();
        count_ = 0;
    }

    void insert(std::uint64_t h) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        std::uint64_t& slot = find_slot(h);
        if (slot == 0) {
            slot = h;
            ++count_;
        }
    }

    bool contains(std::uint64_t h) const {
        if (slots_.empty()) return false;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == h) return true;
            if (slots_[i] == 0) return false;
        }
    }

private:
    std::uint64_t& find_slot(std::uint64_t h) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (slots_[i] != 0 && slots_[i] != h) i = (i + 1) & mask;
        return slots_[i];
    }

    void grow() {
        std::vector<std::uint64_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), 0);
        count_ = 0;
        for (std::uint64_t h : old)
            if (h != 0) insert(h);
    }

    std::vector<std::uint64_t> slots_;  // a power of two of them, at most half used
    std::size_t count_ = 0;
};

bool listing_kept = false;
NameHashes names_at_lock;

}  // namespace

void keep_names_at_lock(std::optional<std::vector<std::string>> entries) {
    forget_names_at_lock();
    if (!entries) return;
    listing_kept = true;
    for (const std::string& entry : *entries) names_at_lock.insert(folded_hash(entry));
}

void forget_names_at_lock() {
    listing_kept = false;
    names_at_lock.clear();
}

bool may_hold_file(std::string_view name) {
    if (!listing_kept || name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return true;
    return names_at_lock.contains(folded_hash(name));
}

void note_file_put(std::string_view name) {
    if (listing_kept) names_at_lock.insert(folded_hash(name));
}

}  // namespace casegen
