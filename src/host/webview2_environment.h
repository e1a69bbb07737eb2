// Where the WebView2 backend gets its environment (the browser engine's process group) from:
// by default the SDK's loader, WebView2Loader.dll beside the program, which finds the
// installed WebView2 runtime. Tests put an environment of their own in its place. Main
// thread.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <functional>
#include <string>

#include "common/result.h"

namespace ornifen::host {

// Starts making an environment whose user data lives in `user_data_folder`, and calls
// `completed` with the outcome, then or later from the main thread's message loop. Returns
// what starting it gave.
using EnvironmentCreator =
    std::function<HRESULT(const std::wstring& user_data_folder,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed)>;

// The loader's creator. The loader is looked for beside the program when first used; when it
// is missing the creator fails with the reason (see environment_error_text).
EnvironmentCreator loader_environment_creator();

// Replaces the creator that windows made from now on use (tests only).
void use_environment_creator(EnvironmentCreator creator);
const EnvironmentCreator& environment_creator();

// What a failed environment creation means to the user, e.g. that no runtime is installed.
std::string environment_error_text(HRESULT result);

}  // namespace ornifen::host
