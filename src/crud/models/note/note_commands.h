// The work of the four note commands on table `note`: each runs one statement on the pool
// (autocommit, no transaction), writes its debug prints to standard error and yields its
// success value or an error text made of the step's prefix and the database error's text.
// Called by the command table in src/lib/commands.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <string>

#include "common/result.h"
#include "crud/models/note/note.h"
#include "database/pool.h"

namespace ornifen::models {

// Stores a new note (its `id` is not used); yields the new row id as decimal text.
asio::awaitable<Result<std::string>> note_insert(database::DatabasePool pool, Note note);

// Overwrites the stored note with the same `id`, all fields but `created_at`; yields that
// `id` as decimal text, also when no row has it.
asio::awaitable<Result<std::string>> note_update(database::DatabasePool pool, Note note);

// Deletes the note with `id`; yields the number of rows deleted (1 or 0).
asio::awaitable<Result<std::uint64_t>> note_delete(database::DatabasePool pool, std::int32_t id);

// Yields the JSON text of the array of all notes, highest id first.
asio::awaitable<Result<std::string>> note_select(database::DatabasePool pool);

}  // namespace ornifen::models
