// The world fixture of the World tests, built into this binary too.
#include "World/EnvironmentFixture.cpp"
