// The library's tagged buffers and trace lines. Lines go to the debug output, with the source
// of the line, and to the sink tests may install.
#include "dravik/Frame.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Buffers from P2PAlloc start with these seven bytes, and P2PFree looks for them before it gives a
// block back to the heap. Trace messages use the same buffers: P2PPrintDebugMessage formats into
// one, passes the finished line to Emit and frees it.
constexpr char kTag[7] = {'D', 'R', 'A', 'V', 'I', 'K', '\0'};
std::atomic<P2PTraceSink> g_sink{nullptr};

void Emit(const std::string& line)
{
    ::OutputDebugStringA(line.c_str());
    // The sink is loaded once, so a change on another thread between the test and the call cannot
    // turn the pointer null. The text it gets is valid only during the call.
    if (P2PTraceSink sink = g_sink.load())
        sink(line.c_str());
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The first pass only measures. It uses up the argument list, which is why va_start runs again
    // before the second.
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? n : 0, '\0');
    va_start(args, format);
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

}  // namespace

void* P2PAlloc(DWORD size)
{
    // Keeps the sum with the tag within 32 bits: the largest size that passes is 0xFFFFFFF8, and 7
    // more gives 0xFFFFFFFF.
    if (size > 0xFFFFFFFFu - sizeof kTag)
        return nullptr;
    auto* block = static_cast<char*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof kTag + size));
    if (!block)
        return nullptr;
    std::memcpy(block, kTag, sizeof kTag);
    return block + sizeof kTag;
}

void P2PFree(void* block)
{
    if (!block)
        return;
    char* start = static_cast<char*>(block) - sizeof kTag;
    if (std::memcmp(start, kTag, sizeof kTag) != 0) {
        DRAVIK_TRACE("Buffer without its tag not freed: %p\n", block);
        return;
    }
    std::memset(start, 0, sizeof kTag);
    ::HeapFree(::GetProcessHeap(), 0, start);
}

void P2PSetTraceSink(P2PTraceSink sink)
{
    g_sink.store(sink);
}

void P2PPrintDebugMessage(const char* tag, const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0)
        return;
    char* message = static_cast<char*>(P2PAlloc(static_cast<DWORD>(length) + 1));
    if (!message) {
        // Format builds on std::string, so this report needs no second P2PAlloc.
        Emit(Format("[%s] P2PPrintDebugMessage() failed to allocate memory, len = %d\n", tag, length + 1));
        return;
    }
    va_start(args, format);
    std::vsnprintf(message, length + 1, format, args);
    va_end(args);
    Emit(Format("[%s] %s(): %s", tag, function, message));
    P2PFree(message);
}

void P2PTraceEntry(const char* function)
{
    Emit(Format("[%s] ===>%s()\n", kDravikTag, function));
}

void P2PTraceExit(const char* function)
{
    Emit(Format("[%s] <===%s()\n", kDravikTag, function));
}

void P2PTraceExitCode(const char* function, DWORD code)
{
    char* name = static_cast<char*>(P2PAlloc(128));
    // The hex form covers a failed allocation as well as a failed lookup; code 5 then prints as
    // 0x0005.
    if (name && DravikGetErrorCodeDescription(code, 0, 128, name))
        Emit(Format("[%s] <===%s(%s)\n", kDravikTag, function, name));
    else
        Emit(Format("[%s] <===%s(0x%04lX)\n", kDravikTag, function, code));
    P2PFree(name);
}

void P2PTraceWide(const char* function, const char* label, const std::wstring& text)
{
    P2PPrintDebugMessage(kDravikTag, function, "%s: %S\n", label, text.c_str());
}

void P2PTraceChannels(const char* function, const char* title, const BYTE* channels, int count)
{
    P2PPrintDebugMessage(kDravikTag, function, "%s: \n", title);
    // Sixteen channels to a line: a count of 20 gives lines of 16 and 4, a count of 0 just the
    // title.
    for (int i = 0; i < count; i += 16) {
        std::string line = Format("[%s] ", kDravikTag);
        for (int k = i; k < count && k < i + 16; ++k)
            line += Format("%u ", channels[k]);
        Emit(line + "\n");
    }
}
