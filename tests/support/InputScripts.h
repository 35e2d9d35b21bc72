#pragma once
// The scripts of content/data/input as the tests read them: from the source tree the test program
// was built from (VANTAGE_SOURCE_DIR, which CTest sets).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace TestSupport {

// The script's text; empty, with a test failure, when the tree or the file is not there.
inline std::string InputScriptText(const std::string& name) {
  const char* source = std::getenv("VANTAGE_SOURCE_DIR");
  if (!source) {
    ADD_FAILURE() << "VANTAGE_SOURCE_DIR is not set";
    return {};
  }
  std::ifstream file(std::string(source) + "/content/data/input/" + name + ".txt");
  if (!file) {
    ADD_FAILURE() << "no script " << name;
    return {};
  }
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace TestSupport
