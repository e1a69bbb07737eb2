// Starts a Windows program for the platform tests and collects what it did: its exit code
// and, when it was given standard handles, its standard output and standard error.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_folder.h"

namespace ornifen::testing {

struct ProgramRun {
  DWORD exit_code = 0;
  std::string out;
  std::string err;
};

// The system's own message for `code`, on one line (its texts differ between Windows and
// Wine, so the tests take them from the system).
inline std::string system_message(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text(buffer, length);
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

inline std::wstring windows_path(const std::filesystem::path& path) {
  return std::filesystem::path(path).make_preferred().wstring();
}

// The command line that hands `arguments` over unchanged (the C library's quoting rules).
inline std::wstring command_line(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      if (c == L'"')
        line.append(2 * backslashes + 1, L'\\');
      else
        line.append(backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
  }
  return line;
}

inline HANDLE inheritable_file(const std::filesystem::path& path, bool for_writing) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return ::CreateFileW(windows_path(path).c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                       for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs `program` with `arguments` and waits for its end. With `folder`, its standard input
// reads `input` and its standard output and error go to files there; without it, the
// program has no standard handles at all, as when started from the desktop.
inline ProgramRun run_program(const std::filesystem::path& program,
                              const std::vector<std::wstring>& arguments,
                              const std::filesystem::path* folder, const std::string& input = "") {
  std::vector<std::wstring> all{windows_path(program)};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::wstring line = command_line(all);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE in = nullptr, out = nullptr, err = nullptr;
  if (folder != nullptr) {
    write_file(*folder / "in.txt", input);
    in = inheritable_file(*folder / "in.txt", false);
    out = inheritable_file(*folder / "out.txt", true);
    err = inheritable_file(*folder / "err.txt", true);
  }
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;

  ProgramRun run;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(windows_path(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << program << " (error " << ::GetLastError() << ")";
    run.exit_code = ~DWORD{0};
  } else {
    ::WaitForSingleObject(process.hProcess, 120000);
    ::GetExitCodeProcess(process.hProcess, &run.exit_code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  for (HANDLE handle : {in, out, err}) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  if (folder != nullptr) {
    run.out = read_file(*folder / "out.txt");
    run.err = read_file(*folder / "err.txt");
  }
  return run;
}

}  // namespace ornifen::testing
