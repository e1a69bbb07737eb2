export function NotFoundPage() {
  return <p>There's nothing here: 404!</p>;
}
