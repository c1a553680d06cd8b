// Keeps Wine's system processes up for a whole test run: without a long-lived process they
// restart with every test program and hold its output open.
#include <windows.h>

int main()
{
    ::Sleep(INFINITE);
    return 0;
}
