// Compiles the test programs' precompiled headers; it defines nothing.
