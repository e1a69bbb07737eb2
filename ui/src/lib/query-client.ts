import { QueryClient } from "@tanstack/react-query";

/**
 * The page's one query cache. The library's defaults are the policy we want (results out
 * of date at once, refetch on mount, on the document shown again and on reconnect, three
 * retries after 1 s, 2 s and 4 s, unused results dropped after 5 minutes, mutations not
 * retried); only the network mode differs: the bridge is local, so calls never wait for
 * the machine's network. That mode also turns the library's refetch on reconnect off, so
 * it is asked for again.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { networkMode: "always", refetchOnReconnect: true },
      mutations: { networkMode: "always" },
    },
  });
}

/**
 * The library's wait before retry number `failures` + 1 (1 s, doubling, at most 30 s), counted
 * from the moment the failed attempt failed rather than from now.
 */
export function retryDelaySince(failedAt: number, failures: number): number {
  return Math.max(0, Math.min(1000 * 2 ** failures, 30_000) - (Date.now() - failedAt));
}
