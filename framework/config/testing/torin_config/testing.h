// Hooks of our torin_config stand-in for tests and fuzzers. The stand-in
// exports them, but its installed header does not declare them: a host has
// no use for them.
#ifndef TORIN_CONFIG_TESTING_H
#define TORIN_CONFIG_TESTING_H

#include "torin/config.h"

namespace torin_config {

// Makes GetConfigMaker() answer null (true) or the maker (false), so a
// test can exercise a framework without a configuration maker.
TORIN_CONFIG_API void SetMakerMissing(bool missing);

// Frees every document loaded so far; the nodes handed out for them are gone
// with them. For a program that loads document after document and keeps no
// node (a fuzzer), so that memory does not grow with every document.
TORIN_CONFIG_API void ReleaseDocuments();

}  // namespace torin_config

#endif
