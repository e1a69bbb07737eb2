// The program's side of each case, called as a host calls it: the command through the pool
// and its reply formed as the bridge hands it on; the asset store as the web view reads it.
#pragma once

#include <asio/thread_pool.hpp>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "crud/models/note/note.h"
#include "crud/models/session/study_session.h"
#include "database/pool.h"

namespace ornifen::bench {

// The program's pool on a data folder (its own set-up, quiet data folder), with the host's
// run time on which the commands run.
class ProgramDatabase {
 public:
  explicit ProgramDatabase(const std::filesystem::path& data_folder);
  ~ProgramDatabase();

  // The reply of note_select as the bridge writes it: its JSON value.
  std::string note_select_reply();
  // The reply of start_study_session as the bridge writes it.
  std::string start_study_session_reply(int id);
  // The reply of note_insert of a small note with `title`: the new id.
  std::string note_insert_reply(const std::string& title);
  // Whether create_study_session made a session.
  bool create_study_session(int note_id);
  // The run that start_study_session prepares, read back from its reply as the page reads it.
  models::StudySession started_run(int id);
  // Whether finish_study_session stored the run.
  bool finish_study_session(models::StudySession session);
  // Whether note_insert stored the note.
  bool note_insert(models::Note note);

 private:
  asio::thread_pool runtime_;
  std::unique_ptr<database::DatabasePool> pool_;
};

// The script bundle's key in the program's asset store ("/assets/index-....js") and its size.
std::string script_bundle_key();
std::string_view stored_bytes(std::string_view key);
// Reads the file as the web view's request does; yields its size.
std::size_t read_asset(std::string_view key);

}  // namespace ornifen::bench
