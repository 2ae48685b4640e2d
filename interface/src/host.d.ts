// Installed by the host before any page script runs (see src/bridge/).

/** Sends a named request to the host. Resolves with its JSON reply; rejects with the refusal text. */
declare function sendRequest(name: string, args?: Record<string, unknown>): Promise<unknown>;
