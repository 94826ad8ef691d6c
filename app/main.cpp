#include "Startup.h"

// The program takes no command-line arguments.
int main(int, char**)
{
    return runPellorin(createForm1);
}
