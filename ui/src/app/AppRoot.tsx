// The page's entry: one query cache, the router on the browser history, and the routes,
// mounted into the page shell's `root` element.
import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router";
import { createQueryClient } from "@/lib/query-client";
import { AppRoutes } from "./AppRoutes";

export function AppRoot(container: HTMLElement): void {
  const queryClient = createQueryClient();
  createRoot(container).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <BrowserRouter>
          <AppRoutes />
        </BrowserRouter>
      </QueryClientProvider>
    </StrictMode>,
  );
}
