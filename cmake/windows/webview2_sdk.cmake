# The WebView2 SDK from NuGet, restored at configure time with the machine's dotnet into the build
# tree, pinned to one version and checked against the package's SHA-512. It gives
#   vornika_webview2         an interface target with WebView2.h (never WebView2EnvironmentOptions.h
#                            from the same folder: it needs WRL, which MinGW lacks);
#   VORNIKA_WEBVIEW2_LOADER  the x64 WebView2Loader.dll, which ships beside vornika.exe and is
#                            loaded at run time (MinGW cannot link the loader statically);
#   VORNIKA_WEBVIEW2_HEADER  WebView2.h itself;
#   VORNIKA_WEBVIEW2_TARGET_VERSION  the runtime version the SDK was built against, which the
#                            loader is asked for (the SDK's CORE_WEBVIEW_TARGET_PRODUCT_VERSION).
set(VORNIKA_WEBVIEW2_VERSION 1.0.4314.35)
# The hex form of the base64 SHA-512 NuGet records for the package.
set(webview2_sha512 70e6a256a3f7066407327c46a59cc034cdb6b545e0c9cae2b322478c818dcc868cb26f225e3ecac7e71e620f916d8c09b734f4d3da9f7054e872f54b63e7a433)

set(nuget ${CMAKE_BINARY_DIR}/nuget)
set(webview2_package ${nuget}/microsoft.web.webview2/${VORNIKA_WEBVIEW2_VERSION})
set(webview2_nupkg ${webview2_package}/microsoft.web.webview2.${VORNIKA_WEBVIEW2_VERSION}.nupkg)

if(NOT EXISTS ${webview2_nupkg})
  find_program(VORNIKA_DOTNET dotnet)
  if(NOT VORNIKA_DOTNET)
    message(FATAL_ERROR "The Windows build fetches the WebView2 SDK from NuGet with dotnet, "
                        "which is not on PATH")
  endif()
  execute_process(COMMAND ${VORNIKA_DOTNET} --version OUTPUT_VARIABLE dotnet_version
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "^[0-9]+" dotnet_major "${dotnet_version}")
  set(dotnet_framework net${dotnet_major}.0)
  set(restore ${CMAKE_BINARY_DIR}/webview2-sdk)
  configure_file(${PROJECT_SOURCE_DIR}/tools/windows/webview2-sdk.csproj
    ${restore}/webview2-sdk.csproj @ONLY)
  # dotnet keeps its caches and settings in the build tree, not in the machine's home. A
  # connection reset now and then must not fail the build: try again.
  foreach(attempt 1 2 3)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env
        DOTNET_CLI_HOME=${restore}/home DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1
        DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 NUGET_HTTP_CACHE_PATH=${restore}/http-cache
        ${VORNIKA_DOTNET} restore ${restore}/webview2-sdk.csproj --packages ${nuget}
      RESULT_VARIABLE restore_status)
    if(restore_status EQUAL 0)
      break()
    endif()
  endforeach()
  if(NOT restore_status EQUAL 0 OR NOT EXISTS ${webview2_nupkg})
    message(FATAL_ERROR "dotnet restore of Microsoft.Web.WebView2 ${VORNIKA_WEBVIEW2_VERSION} failed")
  endif()
endif()
file(SHA512 ${webview2_nupkg} webview2_actual)
if(NOT webview2_actual STREQUAL webview2_sha512)
  message(FATAL_ERROR "${webview2_nupkg} is not the pinned package: its SHA-512 is ${webview2_actual}")
endif()

set(webview2_include ${webview2_package}/build/native/include)
set(VORNIKA_WEBVIEW2_HEADER ${webview2_include}/WebView2.h)
file(STRINGS ${webview2_include}/WebView2EnvironmentOptions.h target_version_line
  REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION L\"[0-9.]+\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" VORNIKA_WEBVIEW2_TARGET_VERSION
  "${target_version_line}")
if(NOT VORNIKA_WEBVIEW2_TARGET_VERSION)
  message(FATAL_ERROR "WebView2EnvironmentOptions.h names no CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
endif()

# WebView2.h includes "EventToken.h", which MinGW spells eventtoken.h; a header of that name
# stands in for it.
set(event_token_shim ${CMAKE_BINARY_DIR}/webview2-shim)
file(WRITE ${event_token_shim}/EventToken.h "#include <eventtoken.h>\n")
add_library(vornika_webview2 INTERFACE)
target_include_directories(vornika_webview2 SYSTEM INTERFACE ${webview2_include} ${event_token_shim})
set(VORNIKA_WEBVIEW2_LOADER ${webview2_package}/build/native/x64/WebView2Loader.dll)
