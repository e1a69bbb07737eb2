# The WebView2 backend's tests under Wine (filled in below).
