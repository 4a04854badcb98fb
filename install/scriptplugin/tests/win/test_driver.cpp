// A driver file's stand-in: only its version resource is read.
int ZebTestDriverVersionHolder() { return 0; }
