#include "tables/CSVData.h"

void CSVData::UnLoadData(bool) {
    if (!csvTable) return;
    csvTable->UnLoad();
    csvTable = nullptr;
}

void CSVData::LoadCSVTable() {
    if (csvTable) return;
    const std::string name = Name();
    auto table = CSVManager::Instance().GetCSVTable(name);
    if (!table) return;
    csvTable = std::move(table);
    CSVManager::Instance().AddCSVData(name, this);
}

std::shared_ptr<CSVBytesData> CSVData::GetCSVBytesData(uint64_t key) const {
    return csvTable ? csvTable->GetCSVBytesData(key) : nullptr;
}

const CSVBytesDataMap* CSVData::GetAllCSVBytesData() const { return csvTable ? &csvTable->GetAllCSVBytesData() : nullptr; }

bool CSVData::ReadBool(int i) const { return bytesData ? bytesData->ReadBool(i) : false; }
uint8_t CSVData::ReadByte(int i) const { return bytesData ? bytesData->ReadByte(i) : 0; }
int16_t CSVData::ReadShort(int i) const { return bytesData ? bytesData->ReadShort(i) : 0; }
int32_t CSVData::ReadInt(int i) const { return bytesData ? bytesData->ReadInt(i) : 0; }
uint64_t CSVData::ReadULong(int i) const { return bytesData ? bytesData->ReadULong(i) : 0; }
float CSVData::ReadFloat(int i) const { return bytesData ? bytesData->ReadFloat(i) : 0.0f; }
std::string CSVData::ReadString(int i) const { return bytesData ? bytesData->ReadString(i) : std::string(); }
std::vector<bool> CSVData::ReadListBool(int i) const { return bytesData ? bytesData->ReadListBool(i) : std::vector<bool>(); }
std::vector<uint8_t> CSVData::ReadListByte(int i) const { return bytesData ? bytesData->ReadListByte(i) : std::vector<uint8_t>(); }
std::vector<int16_t> CSVData::ReadListShort(int i) const { return bytesData ? bytesData->ReadListShort(i) : std::vector<int16_t>(); }
std::vector<int32_t> CSVData::ReadListInt(int i) const { return bytesData ? bytesData->ReadListInt(i) : std::vector<int32_t>(); }
std::vector<uint64_t> CSVData::ReadListULong(int i) const { return bytesData ? bytesData->ReadListULong(i) : std::vector<uint64_t>(); }
std::vector<std::string> CSVData::ReadListStr(int i) const { return bytesData ? bytesData->ReadListStr(i) : std::vector<std::string>(); }
std::vector<float> CSVData::ReadListFloat(int i) const { return bytesData ? bytesData->ReadListFloat(i) : std::vector<float>(); }

std::string CSVColumnText(int32_t v) { return std::to_string(v); }

std::string CSVColumnText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string CSVColumnText(const std::string& v) { return v; }

std::string CSVColumnText(const std::vector<int32_t>& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(v[i]);
    }
    return out;
}
