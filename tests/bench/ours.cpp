/*
 * Runs the program's own command functions from plain, blocking benchmark code. Each call spawns
 * the command's coroutine on the object's thread pool and blocks on a future until it finishes,
 * then turns the result into the reply text the bridge would hand on. The constructor sets up the
 * database pool first, and every method then goes through `pool_`. The free functions at the end
 * search the embedded asset store for the script bundle's key, its stored bytes and the size that
 * a read yields.
 */
#include "ours.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <optional>
#include <stdexcept>

#include "assets/asset_store.h"
#include "config/app_config.h"
#include "crud/models/note/note_commands.h"
#include "crud/models/session/session_commands.h"
#include "database/setup.h"
#include "lib/commands/reply_forms.h"

namespace ornifen::bench {
namespace {

// Awaits `work` on the run time from this thread.
template <class T>
T run(asio::thread_pool& runtime, asio::awaitable<T> work) {
  // The future carries `std::optional<T>` rather than `T`. An exception thrown in the coroutine
  // comes back out of `get()`, so when `get()` returns, the optional holds the result and the
  // caller dereferences it.
  auto held = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
    co_return co_await std::move(inner);
  };
  // `get()` blocks this thread until the pool has run the coroutine to its end.
  return *asio::co_spawn(runtime, held(std::move(work)), asio::use_future).get();
}

std::string reply_text(const commands::CommandReply& reply) { return reply.value.json(); }

}  // namespace

ProgramDatabase::ProgramDatabase(const std::filesystem::path& data_folder) {
  // The host resolves each folder id under `data_folder`, so the database lands inside this data
  // folder. Capturing by reference holds because `run` blocks before the constructor returns.
  auto setup = [&]() -> asio::awaitable<Result<database::DatabasePool>> {
    database::SetupHost host(config::app_config(),
                             [&](std::string_view id) -> Result<std::filesystem::path> {
                               return data_folder / std::string(id);
                             });
    co_return co_await database::set_up_database(host);
  };
  auto pool = run(runtime_, setup());
  // A failed set-up throws, so a constructed object always holds a pool.
  if (!pool) throw std::runtime_error("bench: " + pool.error().text);
  pool_ = std::make_unique<database::DatabasePool>(std::move(pool).value());
}

ProgramDatabase::~ProgramDatabase() = default;

std::string ProgramDatabase::note_select_reply() {
  auto result = run(runtime_, models::note_select(*pool_));
  // The JsonText form is the shape the bridge writes for `note_select`, and `json()` serializes it
  // exactly as it would be sent.
  return reply_text(commands::make_reply<commands::ReplyForm::JsonText>(std::move(result)));
}

std::string ProgramDatabase::start_study_session_reply(int id) {
  auto result = run(runtime_, models::start_study_session(*pool_, id));
  return reply_text(commands::make_reply<commands::ReplyForm::Object>(std::move(result)));
}

std::string ProgramDatabase::note_insert_reply(const std::string& title) {
  models::Note note;
  note.title = title;
  // The text and timestamps are fixed, so every timed insert writes a row of the same size as the
  // one the raw reference inserts.
  note.text = "# A short note";
  note.date = "2024-09-01T08:00:00.000Z";
  note.language = "markdown";
  note.updated_at = note.date;
  note.created_at = note.date;
  auto result = run(runtime_, models::note_insert(*pool_, std::move(note)));
  return reply_text(commands::make_reply<commands::ReplyForm::IdText>(std::move(result)));
}

bool ProgramDatabase::create_study_session(int note_id) {
  auto result = run(runtime_, models::create_study_session(*pool_, note_id));
  // True only when the command succeeded and its value is also true.
  return result && *result;
}

models::StudySession ProgramDatabase::started_run(int id) {
  // The reply goes through a JSON round trip, so the cost of parsing it back, as the page does, is
  // included in the case.
  auto session =
      models::study_session_from_json(nlohmann::json::parse(start_study_session_reply(id)));
  if (!session) throw std::runtime_error("bench: " + session.error().text);
  return std::move(session).value();
}

bool ProgramDatabase::finish_study_session(models::StudySession session) {
  return run(runtime_, models::finish_study_session(*pool_, std::move(session))).ok();
}

bool ProgramDatabase::note_insert(models::Note note) {
  return run(runtime_, models::note_insert(*pool_, std::move(note))).ok();
}

std::string script_bundle_key() {
  // Returns the first key that matches the bundle pattern and throws when there is none.
  for (const auto& entry : assets::embedded_asset_store().list_assets()) {
    if (entry.key.starts_with("/assets/index-") && entry.key.ends_with(".js")) {
      return std::string(entry.key);
    }
  }
  throw std::runtime_error("bench: the asset store holds no script bundle");
}

std::string_view stored_bytes(std::string_view key) {
  for (const auto& entry : assets::embedded_asset_store().list_assets()) {
    if (entry.key == key) return entry.stored;
  }
  // An empty view means no entry has that key.
  return {};
}

std::size_t read_asset(std::string_view key) {
  auto bytes = assets::embedded_asset_store().read_asset(key);
  // Both a failed read and an empty asset give 0.
  return bytes ? bytes->size() : 0;
}

}  // namespace ornifen::bench
