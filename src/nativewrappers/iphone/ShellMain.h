// The process entry's work: finds the bundle and documents directories,
// gives them to the file layer, and runs the application with xyzApp as its
// delegate on the chosen back end. Answers the exit status: 0, or 1 with a
// message on standard error when something could not start. Runs on the
// process's main thread, which becomes the UI thread. Without --bundle the
// bundle is the first of bundleSearch that holds one (empty: the program's
// own directory).
#pragma once

#include <string>
#include <vector>

class CommandLine;

int runApplication(const CommandLine& line, const std::vector<std::string>& bundleSearch = {});
