#pragma once
// Puts the real frames into every transaction editor: the basic fields, the recurrence, the
// amount in another currency and the access rights bar.
void InstallTransactionFrames();
