% make_utility_reference.m - writes tests/sessions/utility/inverse_z_reference.h, the
% double-precision sequences f(0..90) that the inverse z-transform sessions are compared with.
% Each F(z) = h(z)/D(z), D(z) = (z - 1)^n0 * prod(z - b(i)) * prod(z^2 - c(i) z + d(i)), is
% expanded directly in powers of 1/z (long division by filtering a unit pulse), so the
% reference does not use partial fractions at all. Run once from the repository root (never
% needed by the build or by CI):
%     octave-cli --no-gui tools/make_utility_reference.m
% Every input is first rounded to single precision, so the reference is the exact expansion
% (to double precision) of the very numbers the 32-bit program sees.

addpath('tools/octave');   % the writers of fixture values the scripts share
cases = {
  % name, n0, b, c, d, h (ascending powers)
  {'root at z = 1, real root, complex pair, delta term', 1, [0.5], [1.0], [0.5], [0.2 1 0 0.5 0]}
  {'double root at z = 1, negative root, pair in the left half-plane', 2, [-0.6], [-0.8], [0.64], [0 0.3 -0.2 0.1 1 0]}
};

out = fopen('tests/sessions/utility/inverse_z_reference.h', 'w');
fprintf(out, '// inverse_z_reference.h - f(0..90) of F(z) = h(z)/D(z) expanded directly in powers of\n');
fprintf(out, '// 1/z, in double precision, made by tools/make_utility_reference.m with GNU Octave %s.\n', version());
fprintf(out, '// Do not edit: run the script.\n#pragma once\n\nnamespace reference {\n\n');
fprintf(out, 'struct InverseZCase {\n  const char* name;\n  int n0, n1, n2;\n');
fprintf(out, '  float b[4];\n  float c[4];\n  float d[4];\n  float h[9];   // ascending powers, h[0..M]\n');
fprintf(out, '  double f[91];\n};\n\ninline const InverseZCase inverse_z_cases[] = {\n');
for k = 1:numel(cases)
  c = cases{k};
  [name, n0, b, cq, dq, h, D] = inverse_z_case(c);
  % F(z) = sum h(j) z^j / D(z) = (h(M) + h(M-1) z^-1 + ...) / (1 + ... z^-M)
  f = filter(fliplr(h), D, [1 zeros(1, 90)]);
  fprintf(out, '    {"%s", %d, %d, %d,\n', name, n0, numel(b), numel(cq));
  fprintf(out, '     {%s},\n     {%s},\n     {%s},\n', flist(b, 4), flist(cq, 4), flist(dq, 4));
  fprintf(out, '     {%s},\n', flist(h, 9));
  fprintf(out, '     {%s}},\n', dlist(f));
end
fprintf(out, '};\n\n}  // namespace reference\n');
fclose(out);
