// The page's side of the request channel: one POST per request to the host, answered with the JSON
// reply (status 200) or the refusal text (any other status).

export const REQUEST_PATH = "/__vornika/request";

export type SendRequest = (name: string, args?: Record<string, unknown>) => Promise<unknown>;

/** Rejections are plain strings, as the host's refusals are. */
export function createSendRequest(fetchFn: typeof fetch, documentAddress: string): SendRequest {
  // Resolved against the document's address rather than by joining `origin`, which a browser may
  // serialise as "null" for a scheme of its own.
  const endpoint = new URL(REQUEST_PATH, documentAddress).href;
  return async (name, args = {}) => {
    let status: number;
    let body: string;
    try {
      const response = await fetchFn(endpoint, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ name, args }),
      });
      status = response.status;
      body = await response.text();
    } catch (error) {
      throw messageOf(error);
    }
    if (status !== 200) throw body;
    try {
      return JSON.parse(body) as unknown;
    } catch (error) {
      throw `reply to ${name} is not JSON: ${messageOf(error)}`;
    }
  };
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
