// The compilation that makes the test groups' precompiled header (tests/CMakeLists.txt).
