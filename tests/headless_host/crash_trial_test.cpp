// Crash trials: the headless host is killed with SIGKILL at a random moment while it writes
// notes and makes study sessions, as a power cut or a killed program would end it. After each
// kill the database file must be whole, hold every write whose reply arrived, and hold no
// session with only some of its cards.
//
// ORNIFEN_CRASH_TRIALS sets the number of trials (a few by default, for CI; scripts/crash-trials
// runs many), ORNIFEN_CRASH_SEED the random seed (printed, so that a failing run can be
// repeated).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "direct_database.h"
#include "headless_host_child.h"
#include "test_folder.h"

namespace ornifen {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kCardsPerSession = 200;
constexpr int kRequestsPerTrial = 4000;
// The first request after the note with cards, and every 25th after it, makes a session; the
// rest insert notes.
constexpr int kEverySessionRequest = 25;

bool makes_a_session(int request_id) { return request_id % kEverySessionRequest == 2; }

unsigned long environment_number(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

std::string note_with_cards(int cards) {
  std::string text = "# Many cards\n\n```toml\n";
  for (int i = 0; i < cards; ++i) {
    text += "[[card]]\ntitle = \"card " + std::to_string(i) +
            "\"\nhint = \"h\"\ndescription = \"d\"\nexample = \"e\"\n";
  }
  return text + "```\n";
}

json note_json(const std::string& title, const std::string& text) {
  return {{"id", 0},          {"title", title},    {"text", text},
          {"date", "d"},      {"favorite", false}, {"labels", ""},
          {"language", "md"}, {"updated_at", "u"}, {"created_at", "c"}};
}

// The host as a child process: requests written to its standard input, the reply lines of
// its standard output collected by id as they arrive (progress lines stand between them).
class KillableHost {
 public:
  explicit KillableHost(const std::filesystem::path& data_home) {
    const testing_support::ChildPipes child =
        testing_support::start_with_data_home(HEADLESS_HOST_PATH, data_home);
    pid_ = child.pid;
    input_ = child.input;
    if (child.output >= 0) {
      reader_ = std::thread([this, output = child.output] { read_replies(output); });
    }
  }

  ~KillableHost() {
    kill_now();
    if (input_ >= 0) close(input_);
  }

  bool started() const { return pid_ > 0; }

  // Writes one request; false once the host has gone.
  bool send(int id, const std::string& command, const json& args) {
    const std::string line = json{{"id", id}, {"cmd", command}, {"args", args}}.dump() + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t now = write(input_, line.data() + written, line.size() - written);
      if (now <= 0) return false;
      written += static_cast<std::size_t>(now);
    }
    return true;
  }

  std::optional<json> wait_for_reply(int id, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [&] { return replies_.count(id) > 0 || ended_; })) {
      return std::nullopt;
    }
    auto found = replies_.find(id);
    return found == replies_.end() ? std::nullopt : std::optional<json>(found->second);
  }

  // Kills the host, then collects the replies that it wrote before it died.
  void kill_now() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
  }

  std::map<int, json> replies() {
    std::lock_guard lock(mutex_);
    return replies_;
  }

 private:
  void read_replies(int output) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
      const ssize_t got = read(output, chunk, sizeof chunk);
      if (got <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(got));
      std::size_t start = 0;
      for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos;
           start = end + 1) {
        auto line = json::parse(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                                buffer.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (line.is_object() && line.contains("id") && line["id"].is_number_integer() &&
            (line.contains("ok") || line.contains("err"))) {
          const int id = line["id"].get<int>();
          std::lock_guard lock(mutex_);
          replies_[id] = std::move(line);
          arrived_.notify_all();
        }
      }
      buffer.erase(0, start);
    }
    close(output);
    std::lock_guard lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
  }

  pid_t pid_ = -1;
  int input_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<int, json> replies_;
  bool ended_ = false;
};

struct TrialCounts {
  int acknowledged_notes = 0;
  int acknowledged_sessions = 0;
  int unanswered_at_kill = 0;
};

// One trial in `data_home`: writes, a kill after `delay`, then the file is checked.
TrialCounts run_trial(const std::filesystem::path& data_home, std::chrono::milliseconds delay) {
  TrialCounts counts;
  std::map<int, std::string> note_titles;  // request id -> title, for the note inserts
  {
    KillableHost host(data_home);
    if (!host.started()) {
      ADD_FAILURE() << "the host did not start";
      return counts;
    }
    if (!host.send(1, "note_insert",
                   {{"note", note_json("cards", note_with_cards(kCardsPerSession))}})) {
      ADD_FAILURE() << "the host took no request";
      return counts;
    }
    auto first = host.wait_for_reply(1, std::chrono::seconds(60));
    if (!first || !first->contains("ok")) {
      ADD_FAILURE() << "no note with cards: " << (first ? first->dump() : "no reply");
      return counts;
    }
    const int card_note = std::stoi((*first)["ok"].get<std::string>());

    std::atomic<bool> stop{false};
    std::thread writer([&] {
      for (int id = 2; id < kRequestsPerTrial && !stop; ++id) {
        const bool sent = makes_a_session(id)
                              ? host.send(id, "create_study_session", {{"id", card_note}})
                              : host.send(id, "note_insert",
                                          {{"note", note_json("w" + std::to_string(id), "x")}});
        if (!sent) break;
      }
    });
    for (int id = 2; id < kRequestsPerTrial; ++id) {
      if (!makes_a_session(id)) note_titles[id] = "w" + std::to_string(id);
    }
    std::this_thread::sleep_for(delay);
    host.kill_now();
    stop = true;
    writer.join();

    for (const auto& [id, reply] : host.replies()) {
      if (id == 1) continue;
      if (!reply.contains("ok")) {
        ADD_FAILURE() << "a write failed before the kill: " << reply.dump();
      } else if (makes_a_session(id)) {
        if (reply["ok"] == true) ++counts.acknowledged_sessions;
      } else {
        ++counts.acknowledged_notes;
      }
    }
    counts.unanswered_at_kill = kRequestsPerTrial - 1 - static_cast<int>(host.replies().size());

    testing::DirectDatabase file(data_home / "com.ornifen.dev" / "db.sqlite");
    EXPECT_EQ(file.value("PRAGMA integrity_check"), "ok");
    std::map<int, std::string> stored;
    for (const auto& row : file.rows("SELECT id, title FROM note")) {
      stored[std::stoi(row.at(0))] = row.at(1);
    }
    int lost = 0;
    for (const auto& [id, reply] : host.replies()) {
      if (id == 1 || makes_a_session(id) || !reply.contains("ok")) continue;
      auto found = stored.find(std::stoi(reply["ok"].get<std::string>()));
      if (found == stored.end() || found->second != note_titles[id]) ++lost;
    }
    EXPECT_EQ(lost, 0) << "acknowledged notes missing after the kill";

    const auto sessions = file.rows(
        "SELECT s.id, count(c.id) FROM study_sessions s LEFT JOIN cards c ON c.session_id = s.id "
        "GROUP BY s.id");
    EXPECT_GE(static_cast<int>(sessions.size()), counts.acknowledged_sessions);
    for (const auto& session : sessions) {
      EXPECT_EQ(session.at(1), std::to_string(kCardsPerSession))
          << "session " << session.at(0) << " holds only some of its cards";
    }
    EXPECT_EQ(file.value("SELECT count(*) FROM cards WHERE session_id NOT IN "
                         "(SELECT id FROM study_sessions)"),
              "0");
  }
  return counts;
}

TEST(CrashTrials, AKilledHostKeepsEveryAcknowledgedWriteAndNoPartialSession) {
  signal(SIGPIPE, SIG_IGN);  // writing to the killed host must fail, not end the test
  const unsigned long trials = environment_number("ORNIFEN_CRASH_TRIALS", 3);
  const unsigned long seed =
      environment_number("ORNIFEN_CRASH_SEED", std::random_device{}() & 0x7fffffff);
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  std::uniform_int_distribution<int> delay_ms(20, 1500);
  testing::TestFolder folder;

  TrialCounts total;
  for (unsigned long trial = 0; trial < trials; ++trial) {
    const std::chrono::milliseconds delay(delay_ms(random));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial) +
                 ", killed after " + std::to_string(delay.count()) + " ms");
    const TrialCounts counts = run_trial(folder.path() / ("trial-" + std::to_string(trial)), delay);
    EXPECT_GT(counts.unanswered_at_kill, 0) << "the kill came after the last write";
    total.acknowledged_notes += counts.acknowledged_notes;
    total.acknowledged_sessions += counts.acknowledged_sessions;
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%lu trials (seed %lu): %d acknowledged notes and %d acknowledged sessions kept\n",
              trials, seed, total.acknowledged_notes, total.acknowledged_sessions);
}

}  // namespace
}  // namespace ornifen
