// The body of an answer of the app origin as the IStream that WebView2 reads a response from,
// read straight from the answer's own bytes: no copy is made on the way. The stream owns the
// answer and lets it go with its last reference, from whichever thread the web view drops it
// on. Used by webview2_window.cpp.
#pragma once

#include <objidl.h>

#include <memory>

#include "host/app_responses.h"
#include "host/webview2_com.h"

namespace ornifen::host {

com::Ref<IStream> stream_of(std::unique_ptr<AppResponse> answer);

}  // namespace ornifen::host
