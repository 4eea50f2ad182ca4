// What the output directory held when this program locked it. Run set files
// are written there by casegen alone, under the lock, so a name the
// directory did not hold then, and that this program has not put a file at
// since, holds nothing: writing it needs no look at it first, which in a
// fresh directory spares one failing lstat for every file and every name
// the run set record looks at. Names are compared without regard to ASCII
// case, so that a case-blind file system costs looks, never skips one, and
// are kept as hashes, whose collisions likewise cost looks alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casegen {

// Keeps the entries of the current directory as listed under the lock;
// nullopt (a listing that could not be read whole) keeps nothing, and then
// every name is looked at.
void keep_names_at_lock(std::optional<std::vector<std::string>> entries);

// Forgets them, as the lock is let go.
void forget_names_at_lock();

// False only when the current directory is known to hold nothing at
// `name`: a listing is kept, the name is in the directory itself, was not
// in the listing, and no file has been put there since.
bool may_hold_file(std::string_view name);

// A file has been put at `name`.
void note_file_put(std::string_view name);

}  // namespace casegen
