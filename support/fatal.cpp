#include "support/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornika {

void fatal(std::string_view message, SourcePlace where) {
    std::string report = "fatal error at ";
    report += where.file_name();
    report += ':';
    report += std::to_string(where.line());
    report += " in ";
    report += where.function_name();
    report += ": ";
    report += message;
    report += '\n';
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    // Clean-up after a fatal error could touch half-torn toolkit state; end here.
    std::_Exit(kFatalExitStatus);
}

}  // namespace vornika
