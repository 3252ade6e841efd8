% make_numeric_reference.m - writes tests/numeric/reference_data.h, the double-precision
% reference for the numeric tests. Run once from the repository root with GNU Octave and its
% control package (never needed by the build or by CI):
%     octave-cli --no-gui tools/make_numeric_reference.m
% Every input is first rounded to single precision, so the reference is the exact answer
% (to double precision) for the very numbers the 32-bit routines see.

addpath('tools/octave');   % the writers of fixture values the scripts share
pkg load control
out = fopen('tests/numeric/reference_data.h', 'w');
fprintf(out, '// reference_data.h - double-precision answers for numeric_tests.cpp, made by\n');
fprintf(out, '// tools/make_numeric_reference.m with GNU Octave %s. Do not edit: run the script.\n', version());
fprintf(out, '#pragma once\n\nnamespace reference {\n\n');

function s = ifelse_str(c, a, b)
  if c, s = a; else, s = b; end
end
function s = mlist(M)          % rows of a matrix, row by row
  rows = {};
  for i = 1:rows_of(M)
    rows{end+1} = ['{' dlist(M(i,:)) '}'];
  end
  s = strjoin(rows, ', ');
end
function r = rows_of(M)
  r = size(M, 1);
end

% [SECTION] Polynomial roots: coefficients from chosen roots, rounded to single; the
% reference roots are those of the rounded coefficients.
fprintf(out, 'struct RootCase {\n  const char* name;\n  int n;\n  float a[11];      // ascending powers\n  double re[10];\n  double im[10];\n};\n\n');
fprintf(out, 'inline const RootCase root_cases[] = {\n');
root_sets = {
  'degree 3, real root and complex pair', 1.0, [2.5, -0.4+1.2i, -0.4-1.2i];
  'degree 3, three real roots, a(3) = -2', -2.0, [0.9, -0.35, 0.1];
  'degree 5 with a zero root', 1.0, [0, -1.5, 0.7, 0.2+0.9i, 0.2-0.9i];
  'degree 5, two complex pairs', 3.0, [-0.8, 0.5+0.5i, 0.5-0.5i, -0.1+1.1i, -0.1-1.1i];
  'degree 10 with a zero root', 1.0, [0, 0.95, -0.6, 0.3, 1.8, -1.2, 0.8+0.5i, 0.8-0.5i, -0.3+0.7i, -0.3-0.7i];
  'degree 5, pairs close to the real axis', 1.0, [0.5+0.02i, 0.5-0.02i, 0.3+0.04i, 0.3-0.04i, -0.7];
  'degree 10, closed-loop poles', 2.5, [0.9+0.3i, 0.9-0.3i, -0.5+0.6i, -0.5-0.6i, 0.7, -0.2, 0.95, 0.1+0.8i, 0.1-0.8i, 0.4];
};
% The last case is given by its coefficients: the derivative's quotients vanish exactly,
% in single precision, at the first start point x = -0.707, y = 0.707 on the circle R = 1.
x = single(-0.707); y = -x; p = single(-2) * x; q = x * x + y * y;
root_sets(end + 1, :) = {'degree 3, zero derivative at the first start point', 0, ...
                         double([single(1), q * single(3), (p * single(3)) / single(2), single(1)])};
for c = 1:rows(root_sets)
  scale = root_sets{c, 2};
  if scale == 0
    a = root_sets{c, 3};                % ascending coefficients given
    n = numel(a) - 1;
  else
    r = root_sets{c, 3};
    n = numel(r);
    a_desc = single(round(real(poly(r)) * scale * 1e9) / 1e9);
    a = fliplr(double(a_desc));         % ascending powers
  end
  z = roots(fliplr(a));
  % Roots of a with a(0) = 0 exactly: Octave drops them, put them back.
  z = [z; zeros(n - numel(z), 1)];
  [~, order] = sort(abs(z)); z = z(order);
  aa = zeros(1, 11); aa(1:n+1) = a;
  rr = zeros(1, 10); ii = zeros(1, 10); rr(1:n) = real(z); ii(1:n) = imag(z);
  fprintf(out, '    {"%s", %d, {%s},\n     {%s},\n     {%s}},\n', root_sets{c, 1}, n, flist(aa), dlist(rr), dlist(ii));
end
fprintf(out, '};\n\n');

% [SECTION] Eigenvalues and the characteristic polynomial
fprintf(out, 'struct EigenCase {\n  const char* name;\n  int n;\n  float A[4][4];\n  double poly[5];   // det(zI - A), ascending powers, poly[n] = 1\n  double re[4];\n  double im[4];\n};\n\n');
fprintf(out, 'inline const EigenCase eigen_cases[] = {\n');
eig_sets = {
  '3x3, real and complex', [0.2 1 0; -0.5 0.3 0.4; 0.1 0 -0.7];
  '4x4, discrete plant with two complex pairs', [0.95 0.2 0 0; -0.3 0.9 0.1 0; 0 0 0.6 0.5; 0.05 0 -0.6 0.7];
  '4x4, singular, real eigenvalues', [1 2 0 1; 2 4 0 2; 0 1 -0.5 0; 1 0 0.25 -1];
};
for c = 1:rows(eig_sets)
  A = double(single(eig_sets{c, 2}));
  n = rows_of(A);
  p = fliplr(poly(A));
  e = eig(A);
  [~, order] = sort(abs(e)); e = e(order);
  AA = zeros(4); AA(1:n, 1:n) = A;
  pp = zeros(1, 5); pp(1:n+1) = p;
  rr = zeros(1, 4); ii = zeros(1, 4); rr(1:n) = real(e); ii(1:n) = imag(e);
  fprintf(out, '    {"%s", %d,\n     {%s},\n     {%s},\n     {%s},\n     {%s}},\n', eig_sets{c, 1}, n, fmlist(AA), dlist(pp), dlist(rr), dlist(ii));
end
fprintf(out, '};\n\n');

% [SECTION] Zero-order hold: the exact e^(FT) and its integral (expm of the augmented
% matrix, checked against c2d), and the first P terms of both series in double.
P_list = [2 3 4 5 6 7 8 9 10 11 13 15];
fprintf(out, 'constexpr int zoh_term_counts = %d;\n', numel(P_list));
fprintf(out, 'constexpr float zoh_terms[zoh_term_counts] = {%s};\n\n', flist(P_list));
fprintf(out, 'struct ZohCase {\n  const char* name;\n  int n;\n  float F[4][4];\n  float g[4];\n  float T;\n  double A_exact[4][4];\n  double b_exact[4];\n  double A_series[zoh_term_counts][4][4];   // first P terms\n  double b_series[zoh_term_counts][4];\n};\n\n');
fprintf(out, 'inline const ZohCase zoh_cases[] = {\n');
zoh_sets = {
  '2nd order, damped oscillator', [0 1; -2 -0.6], [0; 1], 0.5;
  '4th order, two coupled masses', [0 1 0 0; -3 -0.4 2 0.2; 0 0 0 1; 1 0.1 -1.5 -0.3], [0; 0; 0; 1], 0.8;
};
for c = 1:rows(zoh_sets)
  F = double(single(zoh_sets{c, 2})); g = double(single(zoh_sets{c, 3})); T = double(single(zoh_sets{c, 4}));
  n = rows_of(F);
  E = expm([F g; zeros(1, n + 1)] * T);
  Ae = E(1:n, 1:n); be = E(1:n, n + 1);
  sysd = c2d(ss(F, g, eye(n), zeros(n, 1)), T, 'zoh');
  if max(max(abs(sysd.a - Ae))) > 1e-12 || max(abs(sysd.b - be)) > 1e-12
    error('expm and c2d disagree');
  end
  FF = zeros(4); FF(1:n, 1:n) = F; gg = zeros(1, 4); gg(1:n) = g;
  AE = zeros(4); AE(1:n, 1:n) = Ae; bE = zeros(1, 4); bE(1:n) = be;
  fprintf(out, '    {"%s", %d,\n     {%s},\n     {%s}, %s,\n     {%s},\n     {%s},\n     {', zoh_sets{c, 1}, n, fmlist(FF), flist(gg), fnum(T), mlist(AE), dlist(bE));
  series_b = {};
  for k = 1:numel(P_list)
    P = P_list(k);
    As = eye(n); term = eye(n);
    for j = 1:P - 1
      term = term * F * T / j; As = As + term;
    end
    bs = zeros(n, 1); term = eye(n) * T;
    for j = 1:max(P - 1, 1)
      bs = bs + term * g; term = term * F * T / (j + 1);
    end
    AS = zeros(4); AS(1:n, 1:n) = As; bS = zeros(1, 4); bS(1:n) = bs;
    fprintf(out, '{%s}%s', mlist(AS), ifelse_str(k < numel(P_list), ",\n      ", ''));
    series_b{end+1} = ['{' dlist(bS) '}'];
  end
  fprintf(out, '},\n     {%s}},\n', strjoin(series_b, ', '));
end
fprintf(out, '};\n\n');

% [SECTION] Frequency response on the 57-point grid, at the single-precision frequencies
% the routine uses, by freqz in double.
fprintf(out, 'struct FreqCase {\n  const char* name;\n  int n;\n  float b[11];\n  float a[11];\n  float T, w0, K;\n  double mag[57];\n  double ph[57];   // degrees, any branch\n};\n\n');
fprintf(out, 'inline const FreqCase freq_cases[] = {\n');
grid = single(zeros(1, 57));
for i = 1:11, grid(i) = single(0.9) + single(0.1) * single(i); end
for i = 12:15, grid(i) = single(-0.75) + single(0.25) * single(i); end
for i = 16:29, grid(i) = single(-4.5) + single(0.5) * single(i); end
for i = 30:57, grid(i) = single(10) * grid(i - 28); end
freq_sets = {
  '2nd order plant, K = 2', [0.09 0.1 0], [0.7 -1.6 1], 0.1, 0.5, 2.0;
  '4th order low-pass filter', [0.002 0.008 0.012 0.008 0.002], real(fliplr(poly([0.8+0.3i 0.8-0.3i 0.6+0.5i 0.6-0.5i]))), 1.0, 0.03, 1.0;
};
for c = 1:rows(freq_sets)
  b = double(single(freq_sets{c, 2})); a = double(single(freq_sets{c, 3}));
  T = single(freq_sets{c, 4}); w0 = single(freq_sets{c, 5}); K = double(single(freq_sets{c, 6}));
  n = numel(a) - 1;
  phi = double(T * (grid * w0));
  H = K * freqz(fliplr(b), fliplr(a), phi);
  bb = zeros(1, 11); bb(1:n+1) = b; aa = zeros(1, 11); aa(1:n+1) = a;
  fprintf(out, '    {"%s", %d, {%s},\n     {%s},\n     %s, %s, %s,\n     {%s},\n     {%s}},\n', freq_sets{c, 1}, n, flist(bb), flist(aa), fnum(T), fnum(w0), fnum(K), dlist(abs(H)), dlist(angle(H) * 180 / pi));
end
fprintf(out, '};\n\n');

% [SECTION] Linear equations and inversion (3 x 3), with the condition number that scales
% the tolerance.
fprintf(out, 'struct LinearCase {\n  const char* name;\n  float A[3][3];\n  float y[3];\n  double x[3];\n  double inverse[3][3];\n  double cond;      // infinity-norm condition number\n};\n\n');
fprintf(out, 'inline const LinearCase linear_cases[] = {\n');
lin_sets = {
  'well conditioned, needs exchanges', [1 2 -1; 4 -1 3; -2 5 1], [2; 9; -3];
  'moderately conditioned', [0.3 0.7 1.1; 0.6 1.5 2.1; -0.9 0.2 0.4], [1; -1; 0.5];
};
for c = 1:rows(lin_sets)
  A = double(single(lin_sets{c, 2})); y = double(single(lin_sets{c, 3}));
  fprintf(out, '    {"%s",\n     {%s},\n     {%s},\n     {%s},\n     {%s},\n     %.17g},\n', lin_sets{c, 1}, fmlist(A), flist(y), dlist(A \ y), mlist(inv(A)), cond(A, Inf));
end
fprintf(out, '};\n\n}  // namespace reference\n');
fclose(out);
