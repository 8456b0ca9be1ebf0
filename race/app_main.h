#pragma once
// The program's entry after the runtime's own start-up; returns the exit code.
int app_main(int argc, char** argv);
