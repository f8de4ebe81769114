// Source of the precompiled header the test programs share; the program does nothing.
int main() { return 0; }
