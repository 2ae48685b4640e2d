#pragma once
// What the stand-in does as the browser once the program has made its environment: the run
// named by STANDIN_RUN in the environment (session, window, navigation, respond-failures,
// renderer-exit, browser-exit, browser-lost), each ending with "webview2-standin: <run> done".

namespace standin {

void startScript();

}  // namespace standin
