#include "profiles/profile_parts.h"

void RegisterConditionFiles() {}
