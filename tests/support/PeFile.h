// Test support: a PE file read from disk, for the export and import tables of our binaries.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

// A PE file read from disk, addressed by relative virtual address.
class PeFile
{
public:
    // Reads the whole file into memory. A file that is missing, too short or without the DOS
    // signature leaves m_nt null, which Valid() reports; call that before the other methods, which
    // use m_nt unchecked.
    explicit PeFile(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (m_bytes.size() < sizeof(IMAGE_DOS_HEADER))
            return;
        auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(m_bytes.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32) > m_bytes.size())
            return;
        m_nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(m_bytes.data() + dos->e_lfanew);
    }
    bool Valid() const { return m_nt && m_nt->Signature == IMAGE_NT_SIGNATURE; }
    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return m_nt->OptionalHeader.DataDirectory[index]; }
    // Turns a relative virtual address into a place in the file. With a section at 0x2000 whose
    // data starts at 0x600, address 0x2010 is found at offset 0x610. Null when no section holds
    // the address or a T there would run past the file's end.
    template <class T>
    const T* At(DWORD rva) const
    {
        auto section = IMAGE_FIRST_SECTION(m_nt);
        for (int i = 0; i < m_nt->FileHeader.NumberOfSections; ++i, ++section)
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize) {
                size_t offset = rva - section->VirtualAddress + section->PointerToRawData;
                return offset + sizeof(T) <= m_bytes.size() ? reinterpret_cast<const T*>(m_bytes.data() + offset) : nullptr;
            }
        return nullptr;
    }

    struct Exports
    {
        std::set<std::string> Names;
        std::set<DWORD> Ordinals;        // every exported ordinal
        std::set<DWORD> NamedOrdinals;   // ordinals that have a name
    };
    Exports ReadExports() const
    {
        Exports out;
        auto dir = At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
        // An absent table has address 0, which lies before the first section, so At gives null and
        // the result stays empty.
        if (!dir)
            return out;
        auto functions = At<DWORD>(dir->AddressOfFunctions);
        for (DWORD i = 0; i < dir->NumberOfFunctions; ++i)
            if (functions[i])
                out.Ordinals.insert(dir->Base + i);
        auto names = At<DWORD>(dir->AddressOfNames);
        // Runs parallel to the names: entry i holds the function index of name i, without Base,
        // which is therefore added below.
        auto ordinals = At<WORD>(dir->AddressOfNameOrdinals);
        for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
            out.Names.insert(At<char>(names[i]));
            out.NamedOrdinals.insert(dir->Base + ordinals[i]);
        }
        return out;
    }

    struct Import
    {
        std::set<std::string> Names;
        std::set<DWORD> Ordinals;
    };
    // Imported DLL (upper case) -> what is imported from it.
    std::map<std::string, Import> ReadImports() const
    {
        std::map<std::string, Import> out;
        auto desc = At<IMAGE_IMPORT_DESCRIPTOR>(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
        // A descriptor whose Name is zero ends the table.
        for (; desc && desc->Name; ++desc) {
            std::string dll = At<char>(desc->Name);
            std::transform(dll.begin(), dll.end(), dll.begin(), ::toupper);
            // Some linkers leave OriginalFirstThunk zero; FirstThunk then holds the same entries
            // in the file.
            auto thunk = At<IMAGE_THUNK_DATA32>(desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk);
            for (; thunk && thunk->u1.AddressOfData; ++thunk) {
                // The top bit marks an import by ordinal, kept in the low 16 bits: 0x80000005 is
                // ordinal 5. Otherwise the value is the address of a hint and name.
                if (thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG32)
                    out[dll].Ordinals.insert(IMAGE_ORDINAL32(thunk->u1.Ordinal));
                else
                    out[dll].Names.insert(At<IMAGE_IMPORT_BY_NAME>(thunk->u1.AddressOfData)->Name);
            }
        }
        return out;
    }

private:
    std::vector<char> m_bytes;
    // Points into m_bytes, which therefore must not change after the constructor.
    const IMAGE_NT_HEADERS32* m_nt = nullptr;
};
