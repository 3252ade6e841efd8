% make_partial_fraction_reference.m - writes tests/numeric/partial_fraction_reference.h, the
% double-precision coefficients of partial-fraction expansions that the 32-bit sampled system
% gets wrong, for the accuracy-check tests and the utility's inverse z-transform sessions.
% Run once from the repository root with GNU Octave (never needed by the build or by CI):
%     octave-cli --no-gui tools/make_partial_fraction_reference.m
% Every input is first rounded to single precision, so the coefficients are those of the very
% numbers the program sees. They come from the long division of F(z) (filtering a unit pulse)
% fitted by least squares with the standard terms over k = 0..90, columns scaled to unit norm:
% no residue formula, so they are independent of the check's own method.

addpath('tools/octave');   % the writers of fixture values the scripts share
out = fopen('tests/numeric/partial_fraction_reference.h', 'w');
fprintf(out, '// partial_fraction_reference.h - coefficients of partial-fraction expansions in double\n');
fprintf(out, '// precision, made by tools/make_partial_fraction_reference.m with GNU Octave %s.\n', version());
fprintf(out, '// Do not edit: run the script.\n#pragma once\n\nnamespace partial_fraction_reference {\n\n');

fprintf(out, 'struct Case {\n  const char* name;\n  int n0, n1, n2;\n  float b[8];\n  float c[4];\n');
fprintf(out, '  float d[4];\n  float h[9];   // ascending powers, h[0..M]\n');
fprintf(out, '  double x[8];  // x(1..N) of the terms, in their order\n};\n\n');
fprintf(out, 'inline const Case recomputed[] = {\n');

cases = {
  % name, n0, b, c, d, h (ascending powers)
  {'step response of the poles .9, .8, .7, .6 with gain 1 at z = 1', 1, [0.9 0.8 0.7 0.6], [], [], [0 0.1*0.2*0.3*0.4 0 0 0 0]}
  {'z/(z - 1)^4, the transform of k(k - 1)(k - 2)/6', 4, [], [], [], [0 1 0 0 0]}
  {'z^8 over eight real roots -.1 to -.8', 0, [-0.1 -0.2 -0.3 -0.4 -0.5 -0.6 -0.7 -0.8], [], [], [0 0 0 0 0 0 0 0 1]}
  {'double root at z = 1, negative root, pair in the left half-plane', 2, [-0.6], [-0.8], [0.64], [0 0.3 -0.2 0.1 1 0]}
  {'triple root at z = 1, real root, pair and delta term', 3, [0.5], [0.2], [0.5], [1 2 3 4 5 6 7]}
  {'two real roots one unit of the last place apart', 0, [0.5 single(0.5) + eps(single(0.5))], [], [], [0 1 0]}
};
K = 90;
k = (0:K)';
for n = 1:numel(cases)
  cs = cases{n};
  [name, n0, b, cq, dq, h, D] = inverse_z_case(cs);
  f = filter(fliplr(h), D, [1 zeros(1, K)])';
  P = [];
  for j = 1:n0, P = [P k.^(j - 1)]; end
  for i = 1:numel(b), P = [P b(i).^k]; end
  r = sqrt(dq); th = acos(cq ./ (2 * r));
  for i = 1:numel(cq), P = [P r(i).^k .* cos(th(i) * k)]; end
  for i = 1:numel(cq), P = [P r(i).^k .* sin(th(i) * k)]; end
  if h(1) ~= 0, P = [P (k == 0)]; end
  scale = sqrt(sum(P.^2));
  x = (P ./ scale) \ f;
  x = x ./ scale';
  assert(norm(P * x - f, Inf) <= 1e-9 * max(abs(P) * abs(x)));
  fprintf(out, '    {"%s", %d, %d, %d,\n', name, n0, numel(b), numel(cq));
  fprintf(out, '     {%s},\n     {%s},\n     {%s},\n', flist(b, 8), flist(cq, 4), flist(dq, 4));
  fprintf(out, '     {%s},\n     {%s}},\n', flist(h, 9), dlist(x, 8));
end
fprintf(out, '};\n\n}  // namespace partial_fraction_reference\n');
fclose(out);
