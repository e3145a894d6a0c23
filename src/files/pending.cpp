// Placeholder definitions until the file layer lands.
#include <cstdlib>

#include "files/log_file.h"
#include "plugin/log_service.h"

namespace torin_log {
CLogFile::CLogFile(const char*) {}
CLogFile::~CLogFile() {}
FILE* CLogFile::Open(const char*) { return nullptr; }
bool CLogFile::Close() { return true; }
int CLogFile::Write(const void*, int) { return 0; }
bool CLogFile::Flush() { return true; }
uint32_t CLogFile::GetPosition() const { return 0; }
CBaseLogFile::CBaseLogFile() {}
CBaseLogFile::~CBaseLogFile() {}
CBizLogFile::CBizLogFile() {}
CBizLogFile::~CBizLogFile() {}
bool CLog::PrepareFile(int) { return false; }
bool CLog::ComposeFileName(int, bool) { return false; }
void CLog::ScanOldLogFiles() {}
}  // namespace torin_log
