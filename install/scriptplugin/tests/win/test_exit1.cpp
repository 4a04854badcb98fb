// Stands in for RSTCLS64 when a change asks for a restart: exits with 1.
int main() { return 1; }
