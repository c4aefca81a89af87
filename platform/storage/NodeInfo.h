// The type of a node as a MIME string, found from the file's name and its
// first bytes.
#pragma once

#include "platform/support/SupportDefs.h"

class BNode;

constexpr size_t B_MIME_TYPE_LENGTH = 256;

class BNodeInfo {
public:
	BNodeInfo();
	explicit BNodeInfo(BNode* node);

	status_t SetTo(BNode* node);
	status_t InitCheck() const { return fNode != nullptr ? B_OK : B_NO_INIT; }
	// Writes at most B_MIME_TYPE_LENGTH bytes with the terminating zero.
	status_t GetType(char* type) const;
	status_t SetType(const char* type);

private:
	BNode* fNode;
};
