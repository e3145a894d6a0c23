#include "support/writer_fixture.h"

#include "manager/log_manager.h"
#include "support/log_file_objects.h"

namespace torin_test {

WriterTest::WriterTest() {
    log_ = torin_log::GetLogServiceInstance();
    if (log_ == nullptr) {
        ADD_FAILURE() << "no service object";
        return;
    }
    CreateLogFileObjects(log_);
    log_->settings.app_name.Set(kWriterAppName);
    if (log_->manager != nullptr) log_->manager->files.file_prefix.Set(kWriterAppName);
}

std::string WriterTest::FileName(const std::string& extension) {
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
    torin_log::EventDefinition& definition = log_->catalogue.definitions[no];
    definition.no = no;
    definition.level = level;
    definition.format = torin_log::CopyText(format);
    definition.description = torin_log::CopyText(description);
    definition.module = torin_log::CopyText(module);
    definition.effect = torin_log::CopyText(effect);
    definition.stratage = torin_log::CopyText(stratage);
    log_->catalogue.ready.store(true);
}

}  // namespace torin_test
