#include "files/names_at_lock.hpp"

#include <unordered_set>

namespace casegen {

namespace {

std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool listing_kept = false;
std::unordered_set<std::string> names_at_lock;

}  // namespace

void keep_names_at_lock(std::optional<std::vector<std::string>> entries) {
    forget_names_at_lock();
    if (!entries) return;
    listing_kept = true;
    names_at_lock.reserve(entries->size());
    for (const std::string& entry : *entries) names_at_lock.insert(folded(entry));
}

void forget_names_at_lock() {
    listing_kept = false;
    names_at_lock.clear();
}

bool may_hold_file(std::string_view name) {
    if (!listing_kept || name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return true;
    return names_at_lock.contains(folded(name));
}

void note_file_put(std::string_view name) {
    if (listing_kept) names_at_lock.insert(folded(name));
}

}  // namespace casegen
