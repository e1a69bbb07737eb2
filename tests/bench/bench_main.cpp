// ornifen-bench: makes its data sets, runs every case of the program beside its reference in
// one run, and prints one line per case (scripts/bench builds and runs it).
//
//   ornifen-bench --fast DIR --disk DIR --headless-host PATH --sqlite3 PATH [--tiny]
//                 [--repetitions N] [--only TEXT] [--side ours|reference] [--calls N]
//
// DIR of --fast should be on tmpfs, DIR of --disk on a disk; both are made anew. What the
// program prints while it runs goes to <fast>/program-output.txt; the table goes to the
// standard output. --only keeps the cases whose label holds TEXT (and makes only their data
// sets), for profiling one path; --side runs only the program's side or only the reference's,
// so that a profile of the process shows one side alone; --calls runs each chosen side N times in
// a plain loop instead of measuring it (for a profiler that counts, such as callgrind).
//
// Each in-process case runs in rounds: at least N (--repetitions, 5; 1 with --tiny), more
// and shorter ones for a case whose calls are short, so that every case takes about the same
// time. In a round the two sides are timed one right after the other, and the rounds of all
// cases run in a random order. A line shows each side's median over the rounds and the
// median of the rounds' own ratios: on a shared machine the speed drifts from one second to
// the next, and only two sides timed side by side see the same machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crud/models/session/card_extraction.h"
#include "data_sets.h"
#include "ours.h"
#include "process_timing.h"
#include "ratio_table.h"
#include "references.h"

namespace fs = std::filesystem;
using namespace ornifen;
using namespace ornifen::bench;

namespace {

struct Options {
  fs::path fast;
  fs::path disk;
  std::string headless_host;
  std::string sqlite3 = "sqlite3";
  bool tiny = false;
  int repetitions = 5;
  std::string only;
  std::string side;  // empty: both
  int calls = 0;     // 0: measure
  bool wants(std::string_view label) const { return label.find(only) != std::string_view::npos; }
};

struct Sizes {
  std::vector<int> notes;
  std::vector<int> create_cards;
  int disk_create_limit;
  int session_cards;
  std::vector<int> finish_cards;
  std::size_t large_note_bytes;
};

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value for " + arg);
      return argv[++i];
    };
    if (arg == "--fast")
      options.fast = value();
    else if (arg == "--disk")
      options.disk = value();
    else if (arg == "--headless-host")
      options.headless_host = value();
    else if (arg == "--sqlite3")
      options.sqlite3 = value();
    else if (arg == "--tiny")
      options.tiny = true;
    else if (arg == "--repetitions")
      options.repetitions = std::stoi(value());
    else if (arg == "--only")
      options.only = value();
    else if (arg == "--side")
      options.side = value();
    else if (arg == "--calls")
      options.calls = std::stoi(value());
    else
      throw std::runtime_error("unknown option " + arg);
  }
  if (options.fast.empty() || options.disk.empty() || options.headless_host.empty()) {
    throw std::runtime_error("--fast, --disk and --headless-host are required");
  }
  if (options.tiny) options.repetitions = 1;
  return options;
}

std::string count_text(int count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Empties the file of the program's own lines (see keep_table_output) before a call.
void forget_program_output() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (ftruncate(STDOUT_FILENO, 0) != 0) return;  // output that is no file stays as it is
}

// One case: the program's side and the reference's, run as Google Benchmark cases. A side's
// `prepare`, when given, runs untimed before each of its calls (to hand it a fresh argument
// or to put the database back as it was).
struct Case {
  std::string label;
  std::function<void()> ours;
  std::function<void()> reference;
  int rounds = 0;  // set by plan_rounds
  std::function<void()> prepare_ours = [] {};
  std::function<void()> prepare_reference = [] {};
};

// The shortest time a side is timed for in one round, and about how long each side of a case
// is timed in all its rounds.
constexpr double shortest_round_seconds = 0.1;
constexpr double seconds_per_side = 2.5;

double seconds_of_one_call(const std::function<void()>& prepare,
                           const std::function<void()>& work) {
  forget_program_output();
  prepare();
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gives each case its number of rounds from one call of each chosen side (a warm-up as well):
// a side that takes longer than a round is timed for one call a round.
void plan_rounds(std::vector<Case>& cases, const Options& options) {
  for (Case& c : cases) {
    if (options.tiny) {
      c.rounds = 1;
      continue;
    }
    double call = 0;
    if (options.side != "reference") {
      call = std::max(call, seconds_of_one_call(c.prepare_ours, c.ours));
    }
    if (options.side != "ours") {
      call = std::max(call, seconds_of_one_call(c.prepare_reference, c.reference));
    }
    const double round = std::max(call, shortest_round_seconds);
    c.rounds = std::clamp(static_cast<int>(seconds_per_side / round), options.repetitions,
                          5 * options.repetitions);
  }
}

std::string run_name(const std::string& label, std::string_view side, int round) {
  return label + "|" + std::string(side) + "|" + std::to_string(round);
}

// Registers every round of every case in a random order of (case, round), the two sides of
// one round right after each other, so that both sides of a round are timed in the same
// conditions of a shared machine; which side goes first alternates from round to round.
void register_rounds(const std::vector<Case>& cases, const Options& options, double min_time) {
  std::vector<std::pair<std::size_t, int>> rounds;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (int round = 0; round < cases[c].rounds; ++round) rounds.emplace_back(c, round);
  }
  std::mt19937 random(std::random_device{}());
  std::shuffle(rounds.begin(), rounds.end(), random);
  std::vector<int> first_side(cases.size());
  for (int& side : first_side) side = static_cast<int>(random() % 2);

  for (const auto& [c, round] : rounds) {
    const Case& this_case = cases[c];
    struct Side {
      std::string_view name;
      const std::function<void()>* prepare;
      const std::function<void()>* work;
    };
    Side sides[] = {{"ours", &this_case.prepare_ours, &this_case.ours},
                    {"reference", &this_case.prepare_reference, &this_case.reference}};
    if ((first_side[c] + round) % 2 == 1) std::swap(sides[0], sides[1]);
    for (const Side& side : sides) {
      if (!options.side.empty() && options.side != side.name) continue;
      auto* registered = benchmark::RegisterBenchmark(
          run_name(this_case.label, side.name, round).c_str(),
          [prepare = side.prepare, work = side.work](benchmark::State& state) {
            for (auto _ : state) {
              state.PauseTiming();
              forget_program_output();
              (*prepare)();
              state.ResumeTiming();
              (*work)();
            }
          });
      registered->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(min_time);
    }
  }
}

// Where failures of the benchmark itself are told; the program's standard error until the
// program's lines go to their file.
std::FILE* failures = stderr;

// Sends the program's own lines to a file so that only the table reaches the terminal. The
// file holds the lines of the last call only (forget_program_output empties it before each):
// the traces of all rounds of the large cases would fill gigabytes.
std::FILE* keep_table_output(const fs::path& program_output) {
  failures = fdopen(dup(STDERR_FILENO), "w");
  const int table = dup(STDOUT_FILENO);
  const int file = open(program_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  return fdopen(table, "w");
}

}  // namespace

int main(int argc, char** argv) try {
  const Options options = read_options(argc, argv);
  const Sizes sizes = options.tiny
                          ? Sizes{{10, 100, 1000}, {5, 20, 50}, 20, 100, {100, 1000}, 100000}
                          : Sizes{{1000, 10000, 100000},
                                  {100, 1000, 10000, 100000},
                                  1000,
                                  10000,
                                  {10000, 100000},
                                  50000000};
  fs::remove_all(options.fast);
  fs::remove_all(options.disk);
  fs::create_directories(options.fast);
  fs::create_directories(options.disk);
  std::FILE* table = keep_table_output(options.fast / "program-output.txt");
  std::fprintf(table, "making the data sets in %s and %s\n", options.fast.c_str(),
               options.disk.c_str());
  std::fflush(table);

  std::vector<Case> cases;
  std::vector<std::unique_ptr<ProgramDatabase>> programs;
  std::vector<std::unique_ptr<RawDatabase>> raws;
  auto program_on = [&](const fs::path& folder) {
    return programs.emplace_back(std::make_unique<ProgramDatabase>(folder)).get();
  };
  auto raw_on = [&](const fs::path& folder) {
    return raws.emplace_back(std::make_unique<RawDatabase>(database_file(folder))).get();
  };

  // note_select: all notes as JSON text.
  auto whole_process_label = [](int count) {
    return "note_select, " + count_text(count) +
           " notes, whole process: headless host vs sqlite3 -json";
  };
  for (int count : sizes.notes) {
    const std::string label = "note_select, " + count_text(count) +
                              " notes, in process, vs a raw sqlite3_step loop writing JSON";
    // The memory case of scripts/bench shows the middle data set.
    const bool shown_idle = count == sizes.notes[1] && options.wants("idle program");
    if (!options.wants(label) && !options.wants(whole_process_label(count)) && !shown_idle) {
      continue;
    }
    const fs::path folder = options.fast / ("notes-" + std::to_string(count));
    make_empty_database(folder);
    add_plain_notes(folder, count);
    ProgramDatabase* program = program_on(folder);
    RawDatabase* raw = raw_on(folder);
    if (!options.wants(label)) continue;
    const std::string reply = program->note_select_reply();
    if (nlohmann::json::parse(reply).get<std::string>() != raw_note_list(*raw)) {
      throw std::runtime_error("the note list of the program and of the raw loop differ");
    }
    cases.push_back({label, [program] { benchmark::DoNotOptimize(program->note_select_reply()); },
                     [raw] { benchmark::DoNotOptimize(raw_note_list(*raw)); }});
  }

  // start_study_session: a session with many cards, its reply as the bridge writes it.
  if (const std::string label = "start_study_session, " + count_text(sizes.session_cards) +
                                " cards, vs a raw SELECT + JSON write";
      options.wants(label)) {
    const fs::path folder = options.fast / "session";
    make_empty_database(folder);
    const int id = add_study_session(folder, sizes.session_cards);
    ProgramDatabase* program = program_on(folder);
    RawDatabase* raw = raw_on(folder);
    cases.push_back(
        {label, [program, id] { benchmark::DoNotOptimize(program->start_study_session_reply(id)); },
         [raw, id] { benchmark::DoNotOptimize(raw_session_object(*raw, id)); }});
  }

  // note_insert: one small note stored, on tmpfs and on a disk.
  for (const auto& [where, root] :
       {std::pair{"tmpfs", options.fast}, std::pair{"disk", options.disk}}) {
    const std::string label =
        std::string("note_insert, one note, ") + where + ", vs one raw SQLite insert";
    if (!options.wants(label)) continue;
    const fs::path ours_folder = root / "insert-ours";
    const fs::path raw_folder = root / "insert-raw";
    make_empty_database(ours_folder);
    make_empty_database(raw_folder);
    ProgramDatabase* program = program_on(ours_folder);
    auto insert = std::make_shared<RawNoteInsert>(*raw_on(raw_folder));
    cases.push_back({label,
                     [program] { benchmark::DoNotOptimize(program->note_insert_reply("n")); },
                     [insert] { benchmark::DoNotOptimize((*insert)("n")); }});
  }

  // What the look before a write is acknowledged adds to a plain insert, side by side: the look
  // at the watch on the path that each write takes, and the full look taken after the watch saw
  // a change, and before every write where nothing watches the path.
  for (const bool full : {false, true}) {
    const std::string label =
        full ? "raw note insert with the full moved-file look (HAS_MOVED, the log looked up), "
               "tmpfs, vs without"
             : "raw note insert with the look at the watch on its path, tmpfs, vs without";
    if (!options.wants(label)) continue;
    const fs::path folder = options.fast / (full ? "insert-full-look" : "insert-watched");
    make_empty_database(folder);
    auto insert = std::make_shared<RawNoteInsert>(*raw_on(folder));
    cases.push_back({label,
                     [insert, full] {
                       benchmark::DoNotOptimize(full ? insert->checked("n") : insert->watched("n"));
                     },
                     [insert] { benchmark::DoNotOptimize((*insert)("n")); }});
  }

  // create_study_session: a note's cards become a new session, on tmpfs and on a disk.
  for (const auto& [where, root] :
       {std::pair{"tmpfs", options.fast}, std::pair{"disk", options.disk}}) {
    const fs::path ours_folder = root / "create-ours";
    const fs::path floor_folder = root / "create-floor";
    make_empty_database(ours_folder);
    make_empty_database(floor_folder);
    for (int cards : sizes.create_cards) {
      if (std::string(where) == "disk" && cards > sizes.disk_create_limit) continue;
      const std::string label = "create_study_session, " + count_text(cards) + " cards, " + where +
                                ", vs the block walk + toml++ + inserts in one transaction";
      if (!options.wants(label)) continue;
      const int ours_note = add_card_note(ours_folder, cards);
      const int floor_note = add_card_note(floor_folder, cards);
      ProgramDatabase* program = program_on(ours_folder);
      RawDatabase* raw = raw_on(floor_folder);
      if (floor_create_session(*raw, floor_note) != static_cast<std::size_t>(cards) ||
          !program->create_study_session(ours_note)) {
        throw std::runtime_error("a session was not made");
      }
      cases.push_back({label, [program, ours_note] { program->create_study_session(ours_note); },
                       [raw, floor_note] { floor_create_session(*raw, floor_note); }});
    }
  }

  // finish_study_session on a disk: a run whose bag is every card, beside the same updates in
  // one transaction; a bag of three in a large session, beside the start of the same session
  // (both read or write every card once: the start its reply, the finish its trace).
  for (int count : sizes.finish_cards) {
    for (const bool deck_bag : {true, false}) {
      const std::string label = deck_bag
                                    ? "finish_study_session, bag of all " + count_text(count) +
                                          " cards, disk, vs the same updates in one transaction"
                                    : "finish_study_session, bag of 3 in " + count_text(count) +
                                          " cards, disk, vs start_study_session of the session";
      if (!options.wants(label)) continue;
      const std::string name = std::to_string(count) + (deck_bag ? "-deck" : "-3");
      const fs::path ours_folder = options.disk / ("finish-ours-" + name);
      const fs::path reference_folder = options.disk / ("finish-reference-" + name);
      make_empty_database(ours_folder);
      make_empty_database(reference_folder);
      const int id = add_finish_session(ours_folder, count, deck_bag);
      add_finish_session(reference_folder, count, deck_bag);
      ProgramDatabase* program = program_on(ours_folder);
      auto run = std::make_shared<ornifen::models::StudySession>(program->started_run(id));
      if (run->cards_bag.size() != (deck_bag ? static_cast<std::size_t>(count) : 3u)) {
        throw std::runtime_error("the finish's bag is not the one planned");
      }
      ornifen::bench::RunUpdates updates{*run->latest_run, run->session_count, id, {}};
      for (ornifen::models::Card& card : run->cards_bag) {
        card.learn_status = "MediumConfidence";
        card.session_count = run->session_count;
        updates.cards.push_back({card.session_count, card.learn_status, *card.id});
      }
      auto argument = std::make_shared<ornifen::models::StudySession>();
      auto ours = [program, argument] {
        if (!program->finish_study_session(std::move(*argument))) {
          throw std::runtime_error("finish_study_session failed");
        }
      };
      auto prepare = [run, argument] { *argument = *run; };
      prepare();
      ours();
      if (deck_bag) {
        RawDatabase* raw = raw_on(reference_folder);
        cases.push_back(
            {label, ours, [raw, updates] { raw_finish_run(*raw, updates); }, 0, prepare});
      } else {
        ProgramDatabase* reference = program_on(reference_folder);
        cases.push_back({label, ours,
                         [reference, id] {
                           benchmark::DoNotOptimize(reference->start_study_session_reply(id));
                         },
                         0, prepare});
      }
    }
  }

  // note_insert of one large note, beside one plain INSERT of it; the note is deleted again
  // between calls on both sides.
  if (const std::string label = "note_insert, " +
                                count_text(static_cast<int>(sizes.large_note_bytes / 1000000)) +
                                " MB note, in process, tmpfs, vs a raw INSERT";
      options.wants(label)) {
    const fs::path ours_folder = options.fast / "large-note-ours";
    const fs::path reference_folder = options.fast / "large-note-reference";
    make_empty_database(ours_folder);
    make_empty_database(reference_folder);
    auto note = std::make_shared<ornifen::models::Note>();
    note->title = "A long note";
    note->text = large_note_text(sizes.large_note_bytes);
    note->date = note->updated_at = note->created_at = "2024-09-01T08:00:00.000Z";
    note->language = "markdown";
    ProgramDatabase* program = program_on(ours_folder);
    RawDatabase* ours_raw = raw_on(ours_folder);
    RawDatabase* raw = raw_on(reference_folder);
    auto argument = std::make_shared<ornifen::models::Note>();
    cases.push_back({label, [program, argument] { program->note_insert(std::move(*argument)); },
                     [raw, note] { raw_note_insert(*raw, note->title, note->text); }, 0,
                     [note, argument, ours_raw] {
                       delete_all_notes(*ours_raw);
                       *argument = *note;
                     },
                     [raw] { delete_all_notes(*raw); }});
  }

  // extract_cards on study notes, beside the block walk and toml++ alone.
  for (const auto& [size_label, bytes] :
       {std::pair{"15 kB", std::size_t{15000}}, std::pair{"1 MB", std::size_t{1000000}}}) {
    const std::string note = study_note_text(options.tiny ? bytes / 10 : bytes);
    const std::string label =
        std::string("card extraction, ") + size_label + " note, vs the block walk + toml++ alone";
    if (options.wants(label)) {
      const Result<std::vector<models::RawCard>> cards = models::extract_cards(note);
      if (!cards || cards->size() != floor_extract_cards(note)) {
        throw std::runtime_error("the extraction and its floor found different cards");
      }
      cases.push_back({label, [note] { benchmark::DoNotOptimize(models::extract_cards(note)); },
                       [note] { benchmark::DoNotOptimize(floor_extract_cards(note)); }});
    }
  }

  // The script bundle from the asset store.
  if (options.wants("script bundle")) {
    const std::string key = script_bundle_key();
    const std::string_view stored = stored_bytes(key);
    const std::size_t size = brotli_decoded_size(stored);
    if (read_asset(key) != size) throw std::runtime_error("the script bundle reads differently");
    cases.push_back({"script bundle " + key + " (" + count_text(static_cast<int>(size / 1000)) +
                         " kB) from the asset store, vs one-shot brotli decode",
                     [key] { benchmark::DoNotOptimize(read_asset(key)); },
                     [stored, size] { benchmark::DoNotOptimize(brotli_one_shot(stored, size)); }});
  }

  if (options.calls > 0) {
    for (const Case& c : cases) {
      for (int call = 0; call < options.calls; ++call) {
        forget_program_output();
        if (options.side != "reference") {
          c.prepare_ours();
          c.ours();
        }
        if (options.side != "ours") {
          c.prepare_reference();
          c.reference();
        }
      }
    }
    std::fprintf(table, "ran %zu cases %d times\n", cases.size(), options.calls);
    return 0;
  }

  const double min_time = options.tiny ? 0.01 : shortest_round_seconds;
  plan_rounds(cases, options);
  register_rounds(cases, options, min_time);
  std::fprintf(table, "running %zu cases, %d or more rounds each\n\n", cases.size(),
               options.repetitions);
  print_header(table);
  int benchmark_argc = 1;
  char* benchmark_argv[] = {argv[0], nullptr};
  benchmark::Initialize(&benchmark_argc, benchmark_argv);
  RunTimes collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  for (const Case& c : cases) {
    std::vector<double> ours;
    std::vector<double> reference;
    std::vector<double> ratios;
    for (int round = 0; round < c.rounds; ++round) {
      const double ours_time = collector.seconds(run_name(c.label, "ours", round));
      const double reference_time = collector.seconds(run_name(c.label, "reference", round));
      if (ours_time > 0) ours.push_back(ours_time);
      if (reference_time > 0) reference.push_back(reference_time);
      if (ours_time > 0 && reference_time > 0) ratios.push_back(ours_time / reference_time);
    }
    print_line(table, {c.label, median(ours), median(reference), false, median(ratios)});
  }

  // Whole processes: the headless host answering one note_select against sqlite3 -json, in
  // alternated rounds until each side has run for some seconds, so that two runs of the
  // benchmark agree.
  const fs::path request = options.fast / "note-select-request.txt";
  std::ofstream(request) << "{\"id\":1,\"cmd\":\"note_select\",\"args\":{}}\n";
  const int rounds = options.tiny ? 1 : std::max(options.repetitions, 5);
  const double process_seconds = options.tiny ? 0 : 15;
  for (int count : sizes.notes) {
    const std::string label = whole_process_label(count);
    if (!options.wants(label)) continue;
    const fs::path folder = options.fast / ("notes-" + std::to_string(count));
    ProcessCommand host{
        {options.headless_host}, {"XDG_DATA_HOME=" + folder.string()}, request.string()};
    ProcessCommand shell{{options.sqlite3, "-json", database_file(folder).string(),
                          "SELECT * FROM note ORDER BY id DESC"},
                         {},
                         ""};
    const PairedTimes times = time_in_turn(host, shell, 3 * rounds, process_seconds);
    print_line(table, {label + " (" + std::to_string(times.first.size()) + " rounds)",
                       median(times.first), median(times.second), false, median(times.ratios)});
  }

  // The headless host storing one large note against the sqlite3 shell inserting the same
  // text from its file: the time and the peak resident set of each whole process.
  const std::string large_label =
      "note_insert, " + count_text(static_cast<int>(sizes.large_note_bytes / 1000000)) +
      " MB note, whole process: headless host vs sqlite3 inserting the file";
  if (options.wants(large_label)) {
    const fs::path host_folder = options.fast / "large-note-host";
    const fs::path shell_folder = options.fast / "large-note-shell";
    make_empty_database(host_folder);
    make_empty_database(shell_folder);
    const std::string text = large_note_text(sizes.large_note_bytes);
    const fs::path text_file = options.fast / "large-note.md";
    std::ofstream(text_file, std::ios::binary) << text;
    const fs::path insert_request = options.fast / "large-note-request.txt";
    {
      nlohmann::json note = {{"id", 0},
                             {"title", "A long note"},
                             {"text", text},
                             {"date", "2024-09-01T08:00:00.000Z"},
                             {"favorite", false},
                             {"labels", ""},
                             {"language", "markdown"},
                             {"updated_at", "2024-09-01T08:00:00.000Z"},
                             {"created_at", "2024-09-01T08:00:00.000Z"}};
      nlohmann::json call = {{"id", 1}, {"cmd", "note_insert"}, {"args", {{"note", note}}}};
      std::ofstream(insert_request, std::ios::binary) << call.dump() << "\n";
    }
    ProcessCommand host{
        {options.headless_host}, {"XDG_DATA_HOME=" + host_folder.string()}, insert_request, true};
    ProcessCommand shell{
        {options.sqlite3, database_file(shell_folder).string(),
         "INSERT INTO note (title, text, date, favorite, labels, language, updated_at, "
         "created_at) VALUES ('A long note', CAST(readfile('" +
             text_file.string() +
             "') AS TEXT), '2024-09-01T08:00:00.000Z', 0, '', 'markdown', "
             "'2024-09-01T08:00:00.000Z', '2024-09-01T08:00:00.000Z')"},
        {},
        "",
        true};
    const PairedTimes times = time_in_turn(host, shell, rounds);
    print_line(table, {large_label, median(times.first), median(times.second), false,
                       median(times.ratios)});
    print_line(table, {"  the same, peak resident set", median(times.first_peak),
                       median(times.second_peak), true});
  }

  // The memory that one large session creation leaves in the headless host once answered.
  const int largest_creation = sizes.create_cards.back();
  const std::string kept_label = "create_study_session, " + count_text(largest_creation) +
                                 " cards, headless host: resident set after, vs before";
  if (options.wants(kept_label)) {
    const fs::path folder = options.fast / "create-kept";
    make_empty_database(folder);
    const int note = add_card_note(folder, largest_creation);
    const ProcessCommand host{{options.headless_host}, {"XDG_DATA_HOME=" + folder.string()}, ""};
    const ResidentSets sets = resident_around_request(
        host, "{\"id\":1,\"cmd\":\"session_select\",\"args\":{}}",
        "{\"id\":2,\"cmd\":\"create_study_session\",\"args\":{\"id\":" + std::to_string(note) +
            "}}");
    print_line(table, {kept_label, sets.after, sets.before, true});
  }
  benchmark::Shutdown();
  return 0;
} catch (const std::exception& failure) {
  std::fprintf(failures, "ornifen-bench: %s\n", failure.what());
  return 1;
}
