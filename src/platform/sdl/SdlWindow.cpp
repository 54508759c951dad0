int SdlPlaceholder() { return 0; }
