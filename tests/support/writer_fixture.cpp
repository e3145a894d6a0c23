/*
 * Starts a fresh service for tests of the writers and finds the files it writes. Define adds to
 * events_ and starts again with the whole list, so earlier definitions survive, while log_ is
 * replaced and settings made on the old service are lost.
 */
#include "support/writer_fixture.h"

#include "support/service_reset.h"

namespace torin_test {

WriterTest::WriterTest() {
    Start();
}

void WriterTest::Start() {
    torin_log::ResetLogServiceForTests();
    HostStart start;  // "App-Svr-1-7"
    start.events = events_;
    std::string error;
    log_ = StartServiceAsHost(start, &error);
    if (log_ == nullptr) ADD_FAILURE() << error;
}

// The catalogue entries hold plain pointers to these copies, so the strings in texts_ must stay in
// place while it grows.
const char* WriterTest::Keep(const char* text) {
    if (text == nullptr) return nullptr;
    texts_.emplace_back(text);
    return texts_.back().c_str();
}

std::string WriterTest::FileName(const std::string& extension) {
    // The date is fixed text that matches the clock ServiceTest sets; moving the clock to another
    // day does not change it.
    return std::string("2017-01-12-") + kWriterAppName + extension;
}

std::string WriterTest::PathOf(const std::string& extension) const {
    return scratch_.LogPath(FileName(extension));
}

std::string WriterTest::Read(const std::string& extension) const {
    return Exists(extension) ? ReadFile(PathOf(extension)) : std::string();
}

bool WriterTest::Exists(const std::string& extension) const {
    return FileExists(PathOf(extension));
}

void WriterTest::Define(int no, int level, const char* format, const char* description,
                        const char* module, const char* effect, const char* stratage) {
    CatalogueEntry event;
    event.no = no;
    event.level = level;
    event.format = Keep(format);
    event.description = Keep(description);
    event.module = Keep(module);
    event.effect = Keep(effect);
    event.stratage = Keep(stratage);
    events_.push_back(event);
    Start();
}

}  // namespace torin_test
